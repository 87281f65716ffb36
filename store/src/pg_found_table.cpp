#include "pg_found_table.h"

#include <algorithm>
#include <charconv>

#include "store/store_error.h"
#include "text_order.h"

namespace qrvn::pg {

namespace {

// The first object of a kind on the table (c), by name, or NULL.
#define QRVN_FIRST(what, from) "(SELECT " what " FROM " from " ORDER BY 1 LIMIT 1)"

// The columns of the look at a table: one row per column of each table (one row with
// NULL columns for a table without any), the table's own values repeated on each.
// KNOWN is the text of the expression rows already compared (a parameter or a literal);
// TRIGGER, RULE, INDEX and INHERITING are the first trigger, rule, expression or partial
// index and child table (QRVN_FIRST_TRIGGER...), or NULL where the caller looks no
// further. Each
// column's comment, default and CHECKs are read by subqueries of their own: each is
// planned alone, where joins would be planned together.
#define QRVN_LOOK_COLUMNS(KNOWN, TRIGGER, RULE, INDEX, INHERITING) \
    "c.relname, pg_catalog.has_table_privilege(c.oid, 'SELECT'), " \
    "coalesce(" QRVN_DESCRIPTION("0") ", ''), c.relkind, c.relrowsecurity OR c.relforcerowsecurity, " \
    TRIGGER ", " RULE ", " \
    QRVN_FIRST("p.polname", "pg_catalog.pg_policy p WHERE p.polrelid OPERATOR(pg_catalog.=) c.oid") ", " \
    QRVN_FIRST("k.conname", "pg_catalog.pg_constraint k WHERE k.conrelid OPERATOR(pg_catalog.=) c.oid " \
                            "AND NOT (k.contype OPERATOR(pg_catalog.=) 'p' OR k.contype OPERATOR(pg_catalog.=) 'n' " \
                            "OR k.contype OPERATOR(pg_catalog.=) 'c' AND k.conkey IS NOT NULL " \
                            "AND pg_catalog.cardinality(k.conkey) OPERATOR(pg_catalog.=) 1 " \
                            "AND k.conkey[1] OPERATOR(pg_catalog.>) 0)") ", " \
    INDEX ", " INHERITING ", " \
    "a.attname, a.atttypid, " QRVN_DESCRIPTION("a.attnum") ", a.attidentity, a.attgenerated, " \
    "(SELECT CASE WHEN e.rows OPERATOR(pg_catalog.=) " KNOWN " THEN NULL ELSE pg_catalog.pg_get_expr(d.adbin, d.adrelid) " \
    "END FROM pg_catalog.pg_attrdef d WHERE d.adrelid OPERATOR(pg_catalog.=) c.oid " \
    "AND d.adnum OPERATOR(pg_catalog.=) a.attnum), " \
    "c.oid, pg_catalog.quote_ident(a.attname), a.attcollation, a.attnotnull, " \
    /* The CHECK constraints over the column alone: how many, and the first as the server shows it. */ \
    "(SELECT pg_catalog.count(*) OPERATOR(pg_catalog.||) ';' OPERATOR(pg_catalog.||) " \
    "coalesce(pg_catalog.min(CASE WHEN e.rows OPERATOR(pg_catalog.=) " KNOWN " THEN NULL " \
    "ELSE pg_catalog.pg_get_constraintdef(k.oid) END), '') FROM pg_catalog.pg_constraint k " \
    "WHERE k.conrelid OPERATOR(pg_catalog.=) c.oid AND k.contype OPERATOR(pg_catalog.=) 'c' " \
    "AND k.conkey OPERATOR(pg_catalog.=) ARRAY[a.attnum]), e.rows, a.attnum "

// The comment of the table c (SUBID 0) or of its column number SUBID.
#define QRVN_DESCRIPTION(SUBID) \
    "(SELECT o.description FROM pg_catalog.pg_description o WHERE o.objoid OPERATOR(pg_catalog.=) c.oid " \
    "AND o.classoid OPERATOR(pg_catalog.=) 'pg_catalog.pg_class'::pg_catalog.regclass " \
    "AND o.objsubid OPERATOR(pg_catalog.=) " SUBID ")"

// The first trigger, rule, expression or partial index and child table of the table c.
#define QRVN_FIRST_TRIGGER QRVN_FIRST("t.tgname", "pg_catalog.pg_trigger t WHERE t.tgrelid OPERATOR(pg_catalog.=) c.oid")
#define QRVN_FIRST_RULE QRVN_FIRST("r.rulename", "pg_catalog.pg_rewrite r WHERE r.ev_class OPERATOR(pg_catalog.=) c.oid")
#define QRVN_FIRST_INDEX \
    QRVN_FIRST("i.relname", "pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid OPERATOR(pg_catalog.=) " \
                            "x.indexrelid WHERE x.indrelid OPERATOR(pg_catalog.=) c.oid " \
                            "AND (x.indexprs IS NOT NULL OR x.indpred IS NOT NULL)")
#define QRVN_FIRST_CHILD \
    QRVN_FIRST("h.relname", "pg_catalog.pg_inherits n JOIN pg_catalog.pg_class h ON h.oid OPERATOR(pg_catalog.=) " \
                            "n.inhrelid WHERE n.inhparent OPERATOR(pg_catalog.=) c.oid")

// What the look at a table reads: the table c, the versions of its expressions' rows e
// with LOCKED (e.locked: whether the look leaves its expressions unshown) and its columns a.
#define QRVN_LOOK_FROM(LOCKED) \
    "pg_catalog.pg_class c " \
    /* The versions of the rows that hold the table's expressions: its defaults and */ \
    /* generation expressions, and its constraints. */ \
    "CROSS JOIN LATERAL (SELECT pg_catalog.concat((SELECT pg_catalog.string_agg(r.oid::pg_catalog.text " \
    "OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) r.xmin::pg_catalog.text, ',' ORDER BY r.oid) " \
    "FROM pg_catalog.pg_attrdef r WHERE r.adrelid OPERATOR(pg_catalog.=) c.oid), ';', " \
    "(SELECT pg_catalog.string_agg(r.oid::pg_catalog.text OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) " \
    "r.xmin::pg_catalog.text, ',' ORDER BY r.oid) FROM pg_catalog.pg_constraint r " \
    "WHERE r.conrelid OPERATOR(pg_catalog.=) c.oid)) AS rows, " LOCKED " AS locked) e " \
    "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid OPERATOR(pg_catalog.=) c.oid " \
    "AND a.attnum OPERATOR(pg_catalog.>) 0 AND NOT a.attisdropped "

// A table or a partitioned table.
#define QRVN_TABLE_KIND "(c.relkind OPERATOR(pg_catalog.=) 'r' OR c.relkind OPERATOR(pg_catalog.=) 'p') "

constexpr const char* kLookUp =
    "SELECT " QRVN_LOOK_COLUMNS("$3", QRVN_FIRST_TRIGGER, QRVN_FIRST_RULE, QRVN_FIRST_INDEX, QRVN_FIRST_CHILD) " FROM " QRVN_LOOK_FROM("false")
    "WHERE c.relnamespace OPERATOR(pg_catalog.=) $1::pg_catalog.oid AND " QRVN_TABLE_KIND
    "AND pg_catalog.upper(c.relname COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.=) "
    "pg_catalog.upper($2::pg_catalog.text COLLATE pg_catalog.\"C\") "
    "ORDER BY c.oid, a.attnum";

// Each index of the table c, by name: its name, written as its length, a colon and
// itself, then the numbers of its columns (separated by blanks), then a semicolon.
constexpr const char* kIndexesOfTable =
    "(SELECT pg_catalog.string_agg(pg_catalog.length(i.relname) OPERATOR(pg_catalog.||) ':' "
    "OPERATOR(pg_catalog.||) i.relname OPERATOR(pg_catalog.||) x.indkey::pg_catalog.text OPERATOR(pg_catalog.||) ';', "
    "'' ORDER BY i.relname) FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i "
    "ON i.oid OPERATOR(pg_catalog.=) x.indexrelid WHERE x.indrelid OPERATOR(pg_catalog.=) c.oid)";

enum Field {
    kName, kReadable, kComment, kKind, kRowSecurity, kTrigger, kRule, kPolicy, kConstraint, kIndex, kInheriting,
    kColumn, kType, kDeclaredType, kIdentity, kGenerated, kDefault, kOid, kQuotedColumn, kCollation, kNotNull,
    kChecks, kExpressionRows, kNumber, kFields,
    // The session's look (SessionQuery) only.
    kIndexes = kFields, kShadowed, kDeeper, kLookFields
};

// The session's look at every table of the store in its schema (s.oid): a table with a
// row id column, with its indexes, and whether a table of the schema whose name matches
// its own comes before it (whose name LookUpTable would find first).
constexpr const char* kLookColumns = QRVN_LOOK_COLUMNS("'' OR e.locked", "NULL", "NULL", "NULL", "NULL");
constexpr const char* kShadowedColumn =
    "EXISTS (SELECT FROM pg_catalog.pg_class o WHERE o.relnamespace OPERATOR(pg_catalog.=) c.relnamespace "
    "AND (o.relkind OPERATOR(pg_catalog.=) 'r' OR o.relkind OPERATOR(pg_catalog.=) 'p') "
    "AND pg_catalog.upper(o.relname COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.=) "
    "pg_catalog.upper(c.relname COLLATE pg_catalog.\"C\") AND o.oid OPERATOR(pg_catalog.<) c.oid)";
// Showing an expression takes a lock on its table: a table that another session holds
// locked from every reader, or waits to (DDL, a build put in place), is left to the open,
// which waits for it, so that a session's first statement never does. (A lock on a table
// of the same oid in another database leaves the table to the open too.)
constexpr const char* kLookFrom = QRVN_LOOK_FROM(
    "EXISTS (SELECT FROM pg_catalog.pg_locks l WHERE l.relation OPERATOR(pg_catalog.=) c.oid "
    "AND l.mode OPERATOR(pg_catalog.=) 'AccessExclusiveLock')");
// Whether the table was locked (kLookFrom) or may have a trigger, a rule, an expression
// or partial index or a child table, which the session's look does not name: the flags
// of pg_class are set while it has any (and may stay so after), so a table without them
// has none.
constexpr const char* kDeeperColumn =
    "e.locked OR c.relhastriggers OR c.relhasrules OR c.relhassubclass OR EXISTS (SELECT FROM pg_catalog.pg_index x "
    "WHERE x.indrelid OPERATOR(pg_catalog.=) c.oid AND (x.indexprs IS NOT NULL OR x.indpred IS NOT NULL))";
constexpr const char* kStoreTableOfSession =
    "c.relnamespace OPERATOR(pg_catalog.=) s.oid AND " QRVN_TABLE_KIND
    "AND EXISTS (SELECT FROM pg_catalog.pg_attribute r WHERE r.attrelid OPERATOR(pg_catalog.=) c.oid "
    "AND r.attname OPERATOR(pg_catalog.=) 'row:id' AND NOT r.attisdropped)";

#undef QRVN_TABLE_KIND
#undef QRVN_LOOK_FROM
#undef QRVN_FIRST_TRIGGER
#undef QRVN_FIRST_RULE
#undef QRVN_FIRST_INDEX
#undef QRVN_FIRST_CHILD
#undef QRVN_DESCRIPTION
#undef QRVN_LOOK_COLUMNS
#undef QRVN_FIRST

// What kind of thing each of the fields kTrigger to kInheriting names.
constexpr const char* kForeignKinds[] = {"a trigger", "a rule", "a policy", "a constraint",
                                         "an expression or partial index", "a child table"};

std::string Quote(std::string_view name) { return std::string(1, '"').append(name).append(1, '"'); }

// The rows of a look at tables, whose fields begin at column offset.
struct Look {
    const Result& found;
    int offset;

    std::string_view Field(int row, int field) const { return found.Bytes(row, offset + field); }
    bool IsNull(int row, int field) const { return found.IsNull(row, offset + field); }
};

// The first thing on the table in row that the store does not make; empty when none.
std::string ForeignOf(const Look& look, int row) {
    std::string table = std::string("the table ").append(Quote(look.Field(row, kName)));
    if (look.Field(row, kKind) != "r") return table.append(" is partitioned");
    if (look.Field(row, kRowSecurity) == "t") return table.append(" has row-level security");
    for (int field = kTrigger; field <= kInheriting; ++field) {
        if (!look.IsNull(row, field)) {
            return table.append(" has ").append(kForeignKinds[field - kTrigger]).append(" ").append(
                Quote(look.Field(row, field)));
        }
    }
    return {};
}

// The table whose rows begin at row (advanced past them).
FoundTable TableAt(const Look& look, int& row) {
    FoundTable table{std::string(look.Field(row, kName)), std::string(look.Field(row, kOid)),
                     look.Field(row, kReadable) == "t", std::string(look.Field(row, kComment)), ForeignOf(look, row),
                     std::string(look.Field(row, kExpressionRows)), {}};
    for (; row < look.found.Rows() && look.Field(row, kOid) == table.oid; ++row) {
        if (look.IsNull(row, kColumn)) continue;
        const auto field = [&](int at) { return std::string(look.Field(row, at)); };
        // "count;first".
        const std::string_view checks = look.Field(row, kChecks);
        const std::size_t split = std::min(checks.find(';'), checks.size());
        table.columns.push_back({field(kColumn), field(kQuotedColumn), field(kType), field(kDeclaredType), field(kIdentity),
                                 field(kGenerated), field(kDefault), field(kCollation), look.Field(row, kNotNull) == "t",
                                 std::string(checks.substr(0, split)), std::string(checks.substr(std::min(split + 1, checks.size()))),
                                 field(kNumber)});
    }
    return table;
}

// The indexes of table as an index list (kIndexesOfTable) gives them; a column the table
// has not (an expression's place) is left out.
std::vector<FoundIndex> IndexesOf(std::string_view list, const FoundTable& table) {
    const auto unreadable = [] { return StoreError(StoreCode::NeedsRepair, "the server's list of indexes cannot be read"); };
    std::vector<FoundIndex> indexes;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t colon = list.find(':', at);
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(list.data() + at, list.data() + std::min(colon, list.size()), length);
        if (colon == std::string_view::npos || error != std::errc() || end != list.data() + colon ||
            length > list.size() - colon - 1) {
            throw unreadable();
        }
        const std::size_t semicolon = list.find(';', colon + 1 + length);
        if (semicolon == std::string_view::npos) throw unreadable();
        FoundIndex index{std::string(list.substr(colon + 1, length)), {}};
        std::string_view numbers = list.substr(colon + 1 + length, semicolon - colon - 1 - length);
        while (!numbers.empty()) {
            const std::string_view number = numbers.substr(0, numbers.find(' '));
            numbers.remove_prefix(std::min(number.size() + 1, numbers.size()));
            const auto column = std::find_if(table.columns.begin(), table.columns.end(),
                                             [&](const FoundColumn& found) { return found.number == number; });
            if (column != table.columns.end()) index.columns.push_back(column->name);
        }
        indexes.push_back(std::move(index));
        at = semicolon + 1;
    }
    return indexes;
}

}  // namespace

const FoundColumn& FoundTable::ColumnNamed(const std::string& columnName) const {
    return *std::find_if(columns.begin(), columns.end(),
                         [&](const FoundColumn& column) { return column.name == columnName; });
}

std::string SessionQuery(std::string_view session) {
    return std::string("WITH s AS MATERIALIZED (").append(session).append(") SELECT s.*, ").append(kLookColumns)
        .append(", ").append(kIndexesOfTable).append(", ").append(kShadowedColumn).append(", ").append(kDeeperColumn)
        .append(" FROM s LEFT JOIN (").append(kLookFrom).append(") ON ").append(kStoreTableOfSession)
        .append(" ORDER BY c.oid, a.attnum");
}

Columns SessionColumns(int sessionColumns) { return Columns(sessionColumns + kLookFields, Column::Text); }

bool SessionFoundTables(const Result& session, int sessionColumns) {
    return session.Rows() > 0 && !session.IsNull(0, sessionColumns + kName);
}

std::optional<FoundTable> LookUpTable(Connection& connection, const std::string& tableName,
                                     const std::string& knownExpressions) {
    if (const Connection::FirstLook* first = connection.Look()) {
        const Look look{first->result, first->columns};
        for (int row = 0; row < look.found.Rows() && !look.IsNull(row, kName);) {
            // A table with more to look at is looked at by name, as any table the look has not.
            const bool named = SameName(look.Field(row, kName), tableName) && look.Field(row, kShadowed) == "f" &&
                               look.Field(row, kDeeper) == "f";
            const std::string_view indexes = look.Field(row, kIndexes);
            FoundTable table = TableAt(look, row);
            if (!named) continue;
            table.indexes = IndexesOf(indexes, table);
            return table;
        }
    }
    const Result found = connection.RunPrepared(
        "qrvn_look_up_table", kLookUp,
        Params().Text(std::to_string(connection.SchemaOid())).Text(tableName).Text(knownExpressions),
        Columns(kFields, Column::Text));
    if (found.Rows() == 0) return std::nullopt;
    int row = 0;
    return TableAt(Look{found, 0}, row);
}

std::optional<std::vector<FoundIndex>> LookedIndexes(Connection& connection, const std::string& tableName) {
    const Connection::FirstLook* first = connection.Look();
    if (first == nullptr) return std::nullopt;
    const Look look{first->result, first->columns};
    for (int row = 0; row < look.found.Rows() && !look.IsNull(row, kName);) {
        const bool named = look.Field(row, kName) == tableName;
        const std::string_view indexes = look.Field(row, kIndexes);
        const FoundTable table = TableAt(look, row);
        if (named) return IndexesOf(indexes, table);
    }
    return std::nullopt;
}

}  // namespace qrvn::pg
