#include "app/refusal.h"

#include <array>

#include "app/program_state.h"
#include "app/record_buffer.h"

namespace qrvn::app {

namespace {

// The boxes a command may change; the zip code box last, so that its rule runs on the
// text it had.
constexpr std::array<const char*, 5> ChangedBoxes = {control::txtStatus, control::txtCity, control::txtState,
                                                     control::txtAreaCode, control::txtZipCode};

// What the window shows and holds before a command writes.
class WindowBefore {
public:
    WindowBefore() : buffer_(RecordBuffer) {
        for (std::size_t i = 0; i < ChangedBoxes.size(); ++i) texts_[i] = Window().GetText(ChangedBoxes[i]);
    }
    void PutBack() const {
        for (std::size_t i = 0; i < ChangedBoxes.size(); ++i) Window().SetText(ChangedBoxes[i], texts_[i]);
        RecordBuffer = buffer_;
    }

private:
    std::array<std::string, ChangedBoxes.size()> texts_;
    ZipCodeRecord buffer_;
};

}  // namespace

void Refuse(const std::string& message) { Window().MessageBox(message, forms::ButtonsOk, ""); }

bool WriteOrRefuse(const std::function<void()>& write) {
    const WindowBefore before;
    try {
        write();
        return true;
    } catch (const StoreError& failure) {
        if (!failure.Is(StoreCode::BadFileMode)) throw;
        before.PutBack();
        Refuse(failure.what());
        return false;
    }
}

}  // namespace qrvn::app
