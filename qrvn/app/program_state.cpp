/*
 * Holds the run's global record buffer and window pointer. BeginRun sets both and must come before
 * Window, which asserts that the pointer is set.
 */
#include "app/program_state.h"

#include <cassert>

#include "site/layout.h"

namespace qrvn::app {

ZipCodeRecord RecordBuffer;

namespace {
forms::Form* runWindow = nullptr;
}

void BeginRun(forms::Form& window) {
    runWindow = &window;
    RecordBuffer = ZipCodeRecord();
}

std::string DatabasePath() {
    return (site::ThisInstallation().DatabaseFolder(site::ReadyDatabase::InCurrentFolder) / DatabaseFileName).string();
}

forms::Form& Window() {
    assert(runWindow != nullptr);
    return *runWindow;
}

}  // namespace qrvn::app
