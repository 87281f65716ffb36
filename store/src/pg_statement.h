#pragma once
// A statement of a server connection, sent with its text when it is first run, prepared
// when it is run again and run by name afterwards (Connection::RunPrepared): the server
// parses and plans it once per connection, and a statement run once costs one round trip.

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
