/*
 * Runs the statement on its connection by name, text, parameters and columns.
 */
#include "pg_statement.h"

namespace qrvn::pg {

Result Statement::Run(const Params& params) { return connection_.RunPrepared(name_.c_str(), sql_.c_str(), params, columns_); }

}  // namespace qrvn::pg
