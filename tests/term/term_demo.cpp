// A stand-in program for the terminal layer's tests: the text screen on a terminal,
// its keyboard standard input, taken through one way out. Its first argument says which:
//   wait     waits for a key press (the quick search's wait), writes "key", ends with 0
//   poll     looks for key presses until one comes (the generator's poll), "key", 0
//   line     polls until a key press comes, then reads a typed line and writes it back
//   fail     polls until a key press comes, then fails: the exception unwinds to main,
//            which ends with 1
//   abort    polls until a key press comes, then aborts (SIGABRT, a fault signal)
//   hang     polls once, then waits for a signal to end it
// Once it takes keys at once it writes "ready" and its process id to demo.pid.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "term/text_screen.h"

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer takes SIGSEGV, SIGBUS and SIGFPE for itself, and the keyboard
// mode leaves a handler it finds alone: the sanitizer's tree would test the sanitizer's
// reports, not the mode being put back by the program's own handlers.
extern "C" const char* __asan_default_options() { return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0"; }
#endif

namespace {

void Ready(qrvn::term::TextScreen& screen) {
    std::ofstream("demo.pid") << getpid() << '\n';
    screen.WriteLine("ready");
    screen.Flush();
}

int Run(const std::string& way, qrvn::term::TextScreen& screen) {
    if (way == "wait") {
        Ready(screen);
        screen.WaitForKeyPress();
        screen.WriteLine("key");
        return 0;
    }
    screen.TakeKeyPress();  // the keyboard takes keys at once from here on
    Ready(screen);
    if (way == "hang") {
        for (;;) pause();
    }
    while (!screen.TakeKeyPress()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (way == "line") {
        screen.Write("typed: ");
        screen.WriteLine(screen.ReadLine());
    } else if (way == "fail") {
        throw std::runtime_error("demo failure");
    } else if (way == "abort") {
        std::abort();
    } else {
        screen.WriteLine("key");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<qrvn::term::TextScreen> screen = qrvn::term::OpenTextScreen(qrvn::term::Keyboard::StandardInput);
    try {
        return Run(argc > 1 ? argv[1] : "", *screen);
    } catch (const std::exception& failure) {
        screen->Flush();
        return 1;
    }
}
