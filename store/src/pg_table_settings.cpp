#include "pg_table_settings.h"

#include "pg_catalog.h"

namespace qrvn::pg {

namespace {

// The server's own operators, whatever else the search path holds.
#define QRVN_EQ " OPERATOR(pg_catalog.=) "
#define QRVN_NE " OPERATOR(pg_catalog.<>) "
#define QRVN_CAT " OPERATOR(pg_catalog.||) "
#define QRVN_PG_CLASS "'pg_catalog.pg_class'::pg_catalog.regclass"
// The table named by the text of parameter p.
#define QRVN_NAMED(p) p "::pg_catalog.text::pg_catalog.regclass"
// The oid of the row id sequence (the identity sequence of the column named by parameter
// column) of the table named by parameter x.
#define QRVN_SEQUENCE_OF(x, column)                                                                   \
    "pg_catalog.pg_get_serial_sequence(" x "::pg_catalog.text, " column "::pg_catalog.text)::pg_catalog.regclass" \
    "::pg_catalog.oid"
#define QRVN_SEQUENCE(x) QRVN_SEQUENCE_OF(x, "$4")
// The extra indexes of table x (neither the primary key nor a store index, whose names
// begin with the text of parameter prefix), as pg_index rows x and pg_class rows i.
#define QRVN_EXTRA_INDEXES_OF(x, prefix)                                                                   \
    "pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid" QRVN_EQ "x.indexrelid WHERE x.indrelid" \
    QRVN_EQ x " AND NOT x.indisprimary AND NOT pg_catalog.starts_with(i.relname::pg_catalog.text, " prefix ")"
// The described and key columns of table x, as pg_attribute rows a.
#define QRVN_COLUMNS_OF(x)                                                                    \
    "pg_catalog.pg_attribute a WHERE a.attrelid" QRVN_EQ x " AND a.attnum OPERATOR(pg_catalog.>) 0 " \
    "AND NOT a.attisdropped"
// An access control list as a text that does not depend on the order of its entries.
#define QRVN_ACL(acl)                                                                                      \
    "CASE WHEN " acl " IS NULL THEN 'default' ELSE '[' " QRVN_CAT "COALESCE((SELECT "            \
    "pg_catalog.string_agg(e::pg_catalog.text, ',' ORDER BY e::pg_catalog.text) FROM pg_catalog.unnest(" acl \
    ") e), '')" QRVN_CAT "']' END"
// A comment, NULL included.
#define QRVN_COMMENT(oid) "pg_catalog.quote_nullable(pg_catalog.obj_description(" oid ", 'pg_class'))"

// A row when table t ($1) holds anything that its settings' carrying would lose against
// built b ($2); $3 is the prefix of t's store indexes.
constexpr const char* kUncarried =
    "SELECT 1 FROM pg_catalog.pg_class t, pg_catalog.pg_class b WHERE t.oid" QRVN_EQ QRVN_NAMED("$1")
    " AND b.oid" QRVN_EQ QRVN_NAMED("$2") " AND (t.reloptions IS NOT NULL OR t.relreplident" QRVN_NE "'d' "
    "OR t.relpersistence" QRVN_NE "b.relpersistence OR t.relispartition OR t.reltablespace" QRVN_NE "b.reltablespace "
    "OR t.relam" QRVN_NE "b.relam OR t.relrowsecurity OR t.relforcerowsecurity "
    // A session that could not drop t or give b its owner.
    "OR NOT pg_catalog.pg_has_role(t.relowner, 'MEMBER') OR t.relowner" QRVN_NE "b.relowner AND NOT "
    "pg_catalog.has_schema_privilege(t.relowner, t.relnamespace, 'CREATE') AND NOT (SELECT r.rolsuper FROM "
    "pg_catalog.pg_roles r WHERE r.rolname" QRVN_EQ "CURRENT_USER) "
    // Another session's lock on t: a reader, who would wait for the commit.
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_locks l WHERE l.relation" QRVN_EQ "t.oid AND l.granted "
    "AND l.pid" QRVN_NE "pg_catalog.pg_backend_pid()) "
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_inherits n WHERE n.inhrelid" QRVN_EQ "t.oid "
    "OR n.inhparent" QRVN_EQ "t.oid) "
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_seclabel l WHERE l.objoid" QRVN_EQ "t.oid OR l.objoid IN "
    "(SELECT d.objid FROM pg_catalog.pg_depend d WHERE d.refobjid" QRVN_EQ "t.oid)) "
    // An extension's member, or a table that depends on something automatically.
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_depend d WHERE d.classid" QRVN_EQ QRVN_PG_CLASS " AND d.objid" QRVN_EQ
    "t.oid AND (d.deptype" QRVN_EQ "'e' OR d.deptype" QRVN_EQ "'x')) "
    // Whatever depends on t but its row type, defaults, checks and primary key, its
    // columns' keys, its indexes, its toast table and its sequence.
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_depend d WHERE d.refclassid" QRVN_EQ QRVN_PG_CLASS " AND d.refobjid" QRVN_EQ
    "t.oid AND NOT (d.classid" QRVN_EQ "'pg_catalog.pg_type'::pg_catalog.regclass "
    "OR d.classid" QRVN_EQ "'pg_catalog.pg_attrdef'::pg_catalog.regclass AND EXISTS (SELECT 1 FROM "
    "pg_catalog.pg_attrdef f WHERE f.oid" QRVN_EQ "d.objid AND f.adrelid" QRVN_EQ "t.oid) "
    "OR d.classid" QRVN_EQ "'pg_catalog.pg_constraint'::pg_catalog.regclass AND EXISTS (SELECT 1 FROM "
    "pg_catalog.pg_constraint k WHERE k.oid" QRVN_EQ "d.objid AND k.conrelid" QRVN_EQ "t.oid AND (k.contype" QRVN_EQ
    "'p' OR k.contype" QRVN_EQ "'c')) "
    "OR d.classid" QRVN_EQ QRVN_PG_CLASS " AND (d.objid" QRVN_EQ "t.oid OR d.objid" QRVN_EQ "t.reltoastrelid "
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_index x WHERE x.indexrelid" QRVN_EQ "d.objid AND x.indrelid" QRVN_EQ
    "t.oid) OR d.deptype" QRVN_EQ "'i' AND EXISTS (SELECT 1 FROM pg_catalog.pg_class s WHERE s.oid" QRVN_EQ
    "d.objid AND s.relkind" QRVN_EQ "'S')))) "
    // Columns: the same names at the same places, with the same settings.
    "OR (SELECT pg_catalog.count(*) FROM " QRVN_COLUMNS_OF("t.oid") ")" QRVN_NE "(SELECT pg_catalog.count(*) FROM "
    QRVN_COLUMNS_OF("b.oid") ") "
    "OR EXISTS (SELECT 1 FROM " QRVN_COLUMNS_OF("t.oid") " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute o "
    "WHERE o.attrelid" QRVN_EQ "b.oid AND o.attnum" QRVN_EQ "a.attnum AND o.attname" QRVN_EQ "a.attname "
    "AND o.attstattarget" QRVN_EQ "a.attstattarget AND o.attstorage" QRVN_EQ "a.attstorage "
    "AND o.attcompression" QRVN_EQ "a.attcompression AND a.attoptions IS NULL AND a.attfdwoptions IS NULL)) "
    // Indexes: no settings of their own; no comment but on an extra index.
    "OR EXISTS (SELECT 1 FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid" QRVN_EQ "x.indexrelid "
    "WHERE x.indrelid" QRVN_EQ "t.oid AND (i.reloptions IS NOT NULL OR i.reltablespace" QRVN_NE "b.reltablespace "
    "OR x.indisclustered OR NOT x.indisvalid OR (x.indisprimary OR pg_catalog.starts_with(i.relname::pg_catalog.text, "
    "$3)) AND pg_catalog.obj_description(i.oid, 'pg_class') IS NOT NULL)) "
    // The sequence: made as the built table's.
    "OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_sequence q, pg_catalog.pg_sequence r WHERE q.seqrelid" QRVN_EQ
    QRVN_SEQUENCE("$1") " AND r.seqrelid" QRVN_EQ QRVN_SEQUENCE("$2") " AND q.seqtypid" QRVN_EQ "r.seqtypid "
    "AND q.seqstart" QRVN_EQ "r.seqstart AND q.seqincrement" QRVN_EQ "r.seqincrement AND q.seqmax" QRVN_EQ "r.seqmax "
    "AND q.seqmin" QRVN_EQ "r.seqmin AND q.seqcache" QRVN_EQ "r.seqcache AND q.seqcycle" QRVN_EQ "r.seqcycle))";

// A role as a grant names it.
#define QRVN_GRANTEE(oid)                                                                                   \
    "CASE WHEN " oid QRVN_EQ "0::pg_catalog.oid THEN 'PUBLIC' ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(" \
    oid ")) END"
// The grants of acl (explode: aclexplode's rows e) on what, to whom, as statements.
#define QRVN_GRANT(what) \
    "'GRANT '" QRVN_CAT "e.privilege_type" QRVN_CAT what QRVN_CAT "' TO '" QRVN_CAT QRVN_GRANTEE("e.grantee") \
    QRVN_CAT "CASE WHEN e.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END"
#define QRVN_OWNER "pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(t.relowner))"
#define QRVN_TABLE "$1::pg_catalog.text"
#define QRVN_SEQUENCE_NAME \
    "pg_catalog.quote_ident(n.nspname)" QRVN_CAT "'.'" QRVN_CAT "pg_catalog.quote_ident(ts.relname)"

// The statements that give built b ($2), once it has taken the name of table t ($1),
// what t carries, in order; $3 is the prefix of t's store indexes, $4 the row id column.
constexpr const char* kCarry =
    "SELECT pg_catalog.string_agg(w.statement, '; ' ORDER BY w.step, w.place) "
    "FROM pg_catalog.pg_class t, pg_catalog.pg_class b, pg_catalog.pg_class ts, pg_catalog.pg_class bs, "
    "pg_catalog.pg_namespace n, LATERAL ("
    "SELECT 1 AS step, 0::pg_catalog.int8 AS place, 'ALTER TABLE '" QRVN_CAT QRVN_TABLE QRVN_CAT "' OWNER TO '" QRVN_CAT
    QRVN_OWNER " AS statement WHERE t.relowner" QRVN_NE "b.relowner "
    // The names of the primary key and the sequence.
    "UNION ALL SELECT 2, 0, 'ALTER INDEX '" QRVN_CAT "pg_catalog.quote_ident(n.nspname)" QRVN_CAT "'.'" QRVN_CAT
    "pg_catalog.quote_ident(bi.relname)" QRVN_CAT "' RENAME TO '" QRVN_CAT "pg_catalog.quote_ident(ti.relname) "
    "FROM pg_catalog.pg_index tx JOIN pg_catalog.pg_class ti ON ti.oid" QRVN_EQ "tx.indexrelid, "
    "pg_catalog.pg_index bx JOIN pg_catalog.pg_class bi ON bi.oid" QRVN_EQ "bx.indexrelid "
    "WHERE tx.indrelid" QRVN_EQ "t.oid AND tx.indisprimary AND bx.indrelid" QRVN_EQ "b.oid AND bx.indisprimary "
    "AND ti.relname" QRVN_NE "bi.relname "
    "UNION ALL SELECT 3, 0, 'ALTER SEQUENCE '" QRVN_CAT "pg_catalog.quote_ident(n.nspname)" QRVN_CAT "'.'" QRVN_CAT
    "pg_catalog.quote_ident(bs.relname)" QRVN_CAT "' RENAME TO '" QRVN_CAT "pg_catalog.quote_ident(ts.relname) "
    "WHERE ts.relname" QRVN_NE "bs.relname "
    // Grants: the table's, its columns', its sequence's.
    "UNION ALL SELECT 4, 0, 'REVOKE ALL ON TABLE '" QRVN_CAT QRVN_TABLE QRVN_CAT "' FROM PUBLIC, '" QRVN_CAT QRVN_OWNER
    " WHERE t.relacl IS NOT NULL "
    "UNION ALL SELECT 5, 0, " QRVN_GRANT("' ON TABLE '" QRVN_CAT QRVN_TABLE) " FROM pg_catalog.aclexplode(t.relacl) e "
    "UNION ALL SELECT 6, a.attnum::pg_catalog.int8, "
    QRVN_GRANT("' ('" QRVN_CAT "pg_catalog.quote_ident(a.attname)" QRVN_CAT "') ON TABLE '" QRVN_CAT QRVN_TABLE)
    " FROM pg_catalog.pg_attribute a, pg_catalog.aclexplode(a.attacl) e WHERE a.attrelid" QRVN_EQ "t.oid "
    "AND a.attnum OPERATOR(pg_catalog.>) 0 AND NOT a.attisdropped "
    "UNION ALL SELECT 7, 0, 'REVOKE ALL ON SEQUENCE '" QRVN_CAT QRVN_SEQUENCE_NAME QRVN_CAT "' FROM PUBLIC, '" QRVN_CAT
    QRVN_OWNER " WHERE ts.relacl IS NOT NULL "
    "UNION ALL SELECT 8, 0, " QRVN_GRANT("' ON SEQUENCE '" QRVN_CAT QRVN_SEQUENCE_NAME)
    " FROM pg_catalog.aclexplode(ts.relacl) e "
    // Comments: the table's, its columns', its sequence's.
    "UNION ALL SELECT 9, 0, 'COMMENT ON TABLE '" QRVN_CAT QRVN_TABLE QRVN_CAT "' IS '" QRVN_CAT QRVN_COMMENT("t.oid")
    " WHERE " QRVN_COMMENT("t.oid") QRVN_NE QRVN_COMMENT("b.oid") " "
    "UNION ALL SELECT 10, a.attnum::pg_catalog.int8, 'COMMENT ON COLUMN '" QRVN_CAT QRVN_TABLE QRVN_CAT "'.'" QRVN_CAT
    "pg_catalog.quote_ident(a.attname)" QRVN_CAT "' IS '" QRVN_CAT
    "pg_catalog.quote_nullable(pg_catalog.col_description(t.oid, a.attnum)) FROM " QRVN_COLUMNS_OF("t.oid")
    " AND pg_catalog.quote_nullable(pg_catalog.col_description(t.oid, a.attnum))" QRVN_NE
    "pg_catalog.quote_nullable(pg_catalog.col_description(b.oid, a.attnum)) "
    "UNION ALL SELECT 11, 0, 'COMMENT ON SEQUENCE '" QRVN_CAT QRVN_SEQUENCE_NAME QRVN_CAT "' IS '" QRVN_CAT
    QRVN_COMMENT("ts.oid") " WHERE " QRVN_COMMENT("ts.oid") QRVN_NE QRVN_COMMENT("bs.oid") " "
    // The extra indexes, by their own definitions, and their comments.
    "UNION ALL SELECT 12, i.oid::pg_catalog.int8, pg_catalog.pg_get_indexdef(i.oid) FROM "
    QRVN_EXTRA_INDEXES_OF("t.oid", "$3") " "
    "UNION ALL SELECT 13, i.oid::pg_catalog.int8, 'COMMENT ON INDEX '" QRVN_CAT "pg_catalog.quote_ident(n.nspname)"
    QRVN_CAT "'.'" QRVN_CAT "pg_catalog.quote_ident(i.relname)" QRVN_CAT "' IS '" QRVN_CAT QRVN_COMMENT("i.oid")
    " FROM " QRVN_EXTRA_INDEXES_OF("t.oid", "$3") " AND pg_catalog.obj_description(i.oid, 'pg_class') IS NOT NULL"
    ") w WHERE t.oid" QRVN_EQ QRVN_NAMED("$1") " AND b.oid" QRVN_EQ QRVN_NAMED("$2") " "
    "AND ts.oid" QRVN_EQ QRVN_SEQUENCE("$1") " AND bs.oid" QRVN_EQ QRVN_SEQUENCE("$2") " AND n.oid" QRVN_EQ
    "t.relnamespace";

// What table $1 carries (pg_table_settings.h); $2 is the prefix of its store indexes,
// $3 the row id column.
constexpr const char* kSettings =
    "SELECT pg_catalog.concat_ws(' | ', pg_catalog.pg_get_userbyid(c.relowner), " QRVN_ACL("c.relacl") ", "
    QRVN_COMMENT("c.oid") ", "
    "(SELECT pg_catalog.string_agg(a.attname::pg_catalog.text" QRVN_CAT "' '" QRVN_CAT QRVN_ACL("a.attacl") QRVN_CAT
    "' '" QRVN_CAT "pg_catalog.quote_nullable(pg_catalog.col_description(c.oid, a.attnum)), ', ' ORDER BY a.attnum) "
    "FROM " QRVN_COLUMNS_OF("c.oid") "), "
    "(SELECT s.relname::pg_catalog.text" QRVN_CAT "' '" QRVN_CAT QRVN_ACL("s.relacl") QRVN_CAT "' '" QRVN_CAT
    QRVN_COMMENT("s.oid") " FROM pg_catalog.pg_class s WHERE s.oid" QRVN_EQ QRVN_SEQUENCE_OF("$1", "$3") "), "
    "(SELECT pg_catalog.string_agg(pg_catalog.pg_get_indexdef(i.oid)" QRVN_CAT "' '" QRVN_CAT QRVN_COMMENT("i.oid")
    ", ', ' ORDER BY i.relname) FROM " QRVN_EXTRA_INDEXES_OF("c.oid", "$2") ")) "
    "FROM pg_catalog.pg_class c WHERE c.oid" QRVN_EQ QRVN_NAMED("$1");

#undef QRVN_EQ
#undef QRVN_NE
#undef QRVN_CAT
#undef QRVN_PG_CLASS
#undef QRVN_NAMED
#undef QRVN_SEQUENCE_OF
#undef QRVN_SEQUENCE
#undef QRVN_EXTRA_INDEXES_OF
#undef QRVN_COLUMNS_OF
#undef QRVN_ACL
#undef QRVN_COMMENT
#undef QRVN_GRANTEE
#undef QRVN_GRANT
#undef QRVN_OWNER
#undef QRVN_TABLE
#undef QRVN_SEQUENCE_NAME

}  // namespace

std::optional<std::string> CarriedSettings(Connection& connection, const TableShape& table, const TableShape& built) {
    Params params;
    params.Text(connection.Qualified(table.name))
        .Text(connection.Qualified(built.name))
        .Text(StoredIndexPrefix(table))
        .Text(RowIdColumn);
    if (connection.Run(kUncarried, params).Rows() != 0) return std::nullopt;
    const Result carried = connection.Run(kCarry, params, {Column::Text});
    if (carried.Rows() != 1 || carried.IsNull(0, 0)) return std::string();
    return std::string(carried.Bytes(0, 0));
}

std::string SettingsOf(Connection& connection, const std::string& tableName) {
    const TableShape named{.name = tableName, .columnNames = {}, .keyNames = {}, .widths = {}};
    const Result settings = connection.Run(
        kSettings, Params().Text(connection.Qualified(tableName)).Text(StoredIndexPrefix(named)).Text(RowIdColumn),
        {Column::Text});
    return std::string(settings.Bytes(0, 0));
}

}  // namespace qrvn::pg
