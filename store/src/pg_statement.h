#pragma once
// A statement prepared on a server connection when it is first run, then run again by
// name with new parameters: the server parses and plans it once per connection.

#include <string>

#include "pg_connection.h"
#include "pg_result.h"

namespace qrvn::pg {

class Statement {
public:
    // A statement whose rows hold columns.
    Statement(Connection& connection, std::string sql, Columns columns)
        : connection_(connection),
          sql_(std::move(sql)),
          columns_(std::move(columns)),
          name_(connection.NextStatementName()) {}

    Result Run(const Params& params);

private:
    Connection& connection_;
    std::string sql_;
    Columns columns_;
    std::string name_;
};

}  // namespace qrvn::pg
