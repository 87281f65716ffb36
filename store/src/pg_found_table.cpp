#include "pg_found_table.h"

#include <algorithm>

namespace qrvn::pg {

namespace {

// The first object of a kind on the table (c), by name, or NULL.
#define QRVN_FIRST(what, from) "(SELECT " what " FROM " from " ORDER BY 1 LIMIT 1)"

// One row per column of each matching table (one row with NULL columns for a table
// without any), the table's own values repeated on each.
constexpr const char* kLookUp =
    "SELECT c.relname, pg_catalog.has_table_privilege(c.oid, 'SELECT'), "
    "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), ''), c.relkind, "
    "c.relrowsecurity OR c.relforcerowsecurity, "
    QRVN_FIRST("t.tgname", "pg_catalog.pg_trigger t WHERE t.tgrelid OPERATOR(pg_catalog.=) c.oid") ", "
    QRVN_FIRST("r.rulename", "pg_catalog.pg_rewrite r WHERE r.ev_class OPERATOR(pg_catalog.=) c.oid") ", "
    QRVN_FIRST("p.polname", "pg_catalog.pg_policy p WHERE p.polrelid OPERATOR(pg_catalog.=) c.oid") ", "
    QRVN_FIRST("k.conname", "pg_catalog.pg_constraint k WHERE k.conrelid OPERATOR(pg_catalog.=) c.oid "
                            "AND NOT (k.contype OPERATOR(pg_catalog.=) 'p' OR k.contype OPERATOR(pg_catalog.=) 'n' "
                            "OR k.contype OPERATOR(pg_catalog.=) 'c' AND k.conkey IS NOT NULL "
                            "AND pg_catalog.cardinality(k.conkey) OPERATOR(pg_catalog.=) 1 "
                            "AND k.conkey[1] OPERATOR(pg_catalog.>) 0)") ", "
    QRVN_FIRST("i.relname", "pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid OPERATOR(pg_catalog.=) "
                            "x.indexrelid WHERE x.indrelid OPERATOR(pg_catalog.=) c.oid "
                            "AND (x.indexprs IS NOT NULL OR x.indpred IS NOT NULL)") ", "
    QRVN_FIRST("h.relname", "pg_catalog.pg_inherits n JOIN pg_catalog.pg_class h ON h.oid OPERATOR(pg_catalog.=) "
                            "n.inhrelid WHERE n.inhparent OPERATOR(pg_catalog.=) c.oid") ", "
    "a.attname, a.atttypid, pg_catalog.col_description(c.oid, a.attnum), a.attidentity, a.attgenerated, "
    "CASE WHEN e.rows OPERATOR(pg_catalog.=) $3 THEN NULL ELSE pg_catalog.pg_get_expr(d.adbin, d.adrelid) END, "
    "c.oid, pg_catalog.quote_ident(a.attname), a.attcollation, a.attnotnull, v.checks, v.first, e.rows "
    "FROM pg_catalog.pg_class c "
    // The versions of the rows that hold the table's expressions: its defaults and
    // generation expressions, and its constraints.
    "CROSS JOIN LATERAL (SELECT pg_catalog.concat((SELECT pg_catalog.string_agg(r.oid::pg_catalog.text "
    "OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) r.xmin::pg_catalog.text, ',' ORDER BY r.oid) "
    "FROM pg_catalog.pg_attrdef r WHERE r.adrelid OPERATOR(pg_catalog.=) c.oid), ';', "
    "(SELECT pg_catalog.string_agg(r.oid::pg_catalog.text OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) "
    "r.xmin::pg_catalog.text, ',' ORDER BY r.oid) FROM pg_catalog.pg_constraint r "
    "WHERE r.conrelid OPERATOR(pg_catalog.=) c.oid)) AS rows) e "
    "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid OPERATOR(pg_catalog.=) c.oid "
    "AND a.attnum OPERATOR(pg_catalog.>) 0 AND NOT a.attisdropped "
    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid OPERATOR(pg_catalog.=) a.attrelid "
    "AND d.adnum OPERATOR(pg_catalog.=) a.attnum "
    // The CHECK constraints over the column alone: how many, and the first as the server shows it.
    "LEFT JOIN LATERAL (SELECT pg_catalog.count(*) AS checks, pg_catalog.min(CASE WHEN e.rows "
    "OPERATOR(pg_catalog.=) $3 THEN NULL ELSE pg_catalog.pg_get_constraintdef(k.oid) END) AS first "
    "FROM pg_catalog.pg_constraint k "
    "WHERE k.conrelid OPERATOR(pg_catalog.=) c.oid AND k.contype OPERATOR(pg_catalog.=) 'c' "
    "AND k.conkey OPERATOR(pg_catalog.=) ARRAY[a.attnum]) v ON true "
    "WHERE c.relnamespace OPERATOR(pg_catalog.=) $1::pg_catalog.oid "
    "AND (c.relkind OPERATOR(pg_catalog.=) 'r' OR c.relkind OPERATOR(pg_catalog.=) 'p') "
    "AND pg_catalog.upper(c.relname COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.=) "
    "pg_catalog.upper($2::pg_catalog.text COLLATE pg_catalog.\"C\") "
    "ORDER BY c.oid, a.attnum";

#undef QRVN_FIRST

enum Field {
    kName, kReadable, kComment, kKind, kRowSecurity, kTrigger, kRule, kPolicy, kConstraint, kIndex, kInheriting,
    kColumn, kType, kDeclaredType, kIdentity, kGenerated, kDefault, kOid, kQuotedColumn, kCollation, kNotNull,
    kChecks, kCheck, kExpressionRows, kFields
};

// What kind of thing each of the fields kTrigger to kInheriting names.
constexpr const char* kForeignKinds[] = {"a trigger", "a rule", "a policy", "a constraint",
                                         "an expression or partial index", "a child table"};

std::string Quote(std::string_view name) { return std::string(1, '"').append(name).append(1, '"'); }

// The first thing on the table in row that the store does not make; empty when none.
std::string ForeignOf(const Result& found, int row) {
    std::string table = std::string("the table ").append(Quote(found.Bytes(row, kName)));
    if (found.Bytes(row, kKind) != "r") return table.append(" is partitioned");
    if (found.Bytes(row, kRowSecurity) == "t") return table.append(" has row-level security");
    for (int field = kTrigger; field <= kInheriting; ++field) {
        if (!found.IsNull(row, field)) {
            return table.append(" has ").append(kForeignKinds[field - kTrigger]).append(" ").append(
                Quote(found.Bytes(row, field)));
        }
    }
    return {};
}

}  // namespace

const FoundColumn& FoundTable::ColumnNamed(const std::string& columnName) const {
    return *std::find_if(columns.begin(), columns.end(),
                         [&](const FoundColumn& column) { return column.name == columnName; });
}

std::optional<FoundTable> LookUpTable(Connection& connection, const std::string& tableName,
                                     const std::string& knownExpressions) {
    const Result found = connection.RunPrepared(
        "qrvn_look_up_table", kLookUp,
        Params().Text(std::to_string(connection.SchemaOid())).Text(tableName).Text(knownExpressions),
        Columns(kFields, Column::Text));
    if (found.Rows() == 0) return std::nullopt;
    FoundTable table{std::string(found.Bytes(0, kName)), std::string(found.Bytes(0, kOid)), found.Bytes(0, kReadable) == "t",
                     std::string(found.Bytes(0, kComment)), ForeignOf(found, 0), std::string(found.Bytes(0, kExpressionRows)),
                     {}};
    for (int row = 0; row < found.Rows() && found.Bytes(row, kName) == table.name; ++row) {
        if (found.IsNull(row, kColumn)) continue;
        const auto field = [&](int at) { return std::string(found.Bytes(row, at)); };
        table.columns.push_back({field(kColumn), field(kQuotedColumn), field(kType), field(kDeclaredType), field(kIdentity),
                                 field(kGenerated), field(kDefault), field(kCollation), found.Bytes(row, kNotNull) == "t",
                                 field(kChecks), field(kCheck)});
    }
    return table;
}

}  // namespace qrvn::pg
