#include "pg_statement.h"

namespace qrvn::pg {

Result Statement::Run(const Params& params) {
    if (name_.empty()) {
        std::string name = connection_.NextStatementName();
        connection_.Check(PQprepare(connection_.Raw(), name.c_str(), sql_.c_str(), 0, nullptr));
        name_ = std::move(name);
    }
    return connection_.Check(PQexecPrepared(connection_.Raw(), name_.c_str(), params.Count(), params.Values(),
                                            params.Lengths(), params.Formats(), static_cast<int>(FormOf(columns_))),
                             columns_);
}

}  // namespace qrvn::pg
