#include "sqlite_order_key.h"

#include <sqlite3.h>

#include <string>

#include "order_key.h"
#include "sqlite_error.h"

namespace qrvn::sqlite {

namespace {

void OrderKeyOf(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) return;  // the result stays NULL
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    if (text == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    thread_local std::string key;
    key.clear();
    AppendOrderKey({text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))}, key);
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RegisterOrderKey(sqlite3* db) {
    const int rc = sqlite3_create_function_v2(db, OrderKeyFunction, 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              OrderKeyOf, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc);
}

}  // namespace qrvn::sqlite
