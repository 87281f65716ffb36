/*
 * Runs a command's writes so that a store refusal for a bad file mode leaves the window as it was.
 * WriteOrRefuse saves the boxes a command may change and the record buffer in a WindowBefore, then
 * runs the write. On that refusal it puts them back, keeps the cause and shows the message; any
 * other exception goes on to the caller. The kept causes stay readable through RefusalCauses for
 * the rest of the run.
 */
#include "app/refusal.h"

#include <array>
#include <utility>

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

std::vector<std::string>& KeptCauses() {
    static std::vector<std::string> causes;
    return causes;
}

void KeepCause(const StoreError& failure) {
    std::vector<std::string>& causes = KeptCauses();
    // A failure with no cause is not kept, and once kMaxRefusalCauses are held later ones are
    // dropped, so the list stays bounded.
    if (failure.Cause().empty() || causes.size() >= kMaxRefusalCauses) return;
    std::string described = failure.Described();
    // Only a repeat of the cause kept last is skipped: A, A, B keeps A and B, but A, B, A keeps
    // all three.
    if (causes.empty() || causes.back() != described) causes.push_back(std::move(described));
}

}  // namespace

const std::vector<std::string>& RefusalCauses() { return KeptCauses(); }

void Refuse(const std::string& message) { Window().MessageBox(message, forms::ButtonsOk, ""); }

bool WriteOrRefuse(const std::function<void()>& write) {
    // Taken before write runs, so it holds what the user saw before the command.
    const WindowBefore before;
    try {
        write();
        return true;
    } catch (const StoreError& failure) {
        if (!failure.Is(StoreCode::BadFileMode)) throw;
        before.PutBack();
        KeepCause(failure);
        Refuse(failure.what());
        return false;
    }
}

}  // namespace qrvn::app
