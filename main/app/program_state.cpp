/*
 * Holds the record buffer and the run's window, which BeginRun sets and Window requires set first.
 */
#include "app/program_state.h"

#include <cassert>

namespace qrvn::app {

ZipCodeRecord RecordBuffer;

namespace {
forms::Form* runWindow = nullptr;
}

void BeginRun(forms::Form& window) {
    runWindow = &window;
    RecordBuffer = ZipCodeRecord();
}

forms::Form& Window() {
    assert(runWindow != nullptr);
    return *runWindow;
}

}  // namespace qrvn::app
