#pragma once
// A statement prepared on a server connection when it is first run, then run again by
// name with new parameters: the server parses and plans it once per connection.

#include <string>

#include "pg_connection.h"
#include "pg_result.h"

namespace qrvn::pg {

class Statement {
public:
    Statement(Connection& connection, std::string sql, Results results)
        : connection_(connection), sql_(std::move(sql)), results_(results) {}

    Result Run(const Params& params);

private:
    Connection& connection_;
    std::string sql_;
    Results results_;
    std::string name_;  // empty until prepared
};

}  // namespace qrvn::pg
