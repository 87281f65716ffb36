#include "sqlite_order_key.h"

#include <sqlite3.h>

#include <array>
#include <string>

#include "order_key.h"
#include "sqlite_error.h"

namespace qrvn::sqlite {

namespace {

// The joined order key of the arguments' texts, a NULL counting as the empty text. It
// is written on the stack whenever it fits there, as it does for keys of up to eight
// columns, so that a call costs no allocation of ours.
void OrderKeyOf(sqlite3_context* context, int count, sqlite3_value** arguments) {
    constexpr std::size_t kOnStack = 8 * (MaxOrderKeyLength + 1);
    std::array<char, kOnStack> onStack;
    std::string onHeap;
    char* key = onStack.data();
    if (static_cast<std::size_t>(count) * (MaxOrderKeyLength + 1) > kOnStack) {
        onHeap.resize(static_cast<std::size_t>(count) * (MaxOrderKeyLength + 1));
        key = onHeap.data();
    }
    char* end = key;
    for (int i = 0; i < count; ++i) {
        if (i > 0) *end++ = kOrderKeySeparator;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[i]));
        if (text == nullptr && sqlite3_value_type(arguments[i]) != SQLITE_NULL) {
            sqlite3_result_error_nomem(context);
            return;
        }
        if (text != nullptr) end = WriteOrderKey({text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[i]))}, end);
    }
    sqlite3_result_text(context, key, static_cast<int>(end - key), SQLITE_TRANSIENT);
}

}  // namespace

void RegisterOrderKey(sqlite3* db) {
    const int rc = sqlite3_create_function_v2(db, OrderKeyFunction, -1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              OrderKeyOf, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc);
}

}  // namespace qrvn::sqlite
