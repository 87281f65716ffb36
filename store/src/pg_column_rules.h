#pragma once
// What the server itself computes and checks on every row of a table of the store, for
// every client alike (a program, psql, COPY, a replica's session): the order key
// of a described column, which its key column "C:key" is generated from, and the rule
// its values keep, a CHECK constraint (pg_catalog.h).
//
// Both are expressions of the server's own immutable functions and operators alone:
// nothing of a schema's owner, so no function that a table's owner could replace between
// the store's look at the table and its write (CREATE OR REPLACE FUNCTION takes no lock
// on the tables that call it, so a function of the owner's would be checked in vain).
// Each comes in two forms: as the store writes it, every function, operator and
// collation named with its schema (pg_catalog), and as the server shows it back
// (pg_get_expr, pg_get_constraintdef) in a session of the store, whose search path
// begins with pg_catalog (pg_connection.h). FindTable compares the second with what the
// table holds, byte for byte, so that a table whose expressions are any other is not
// taken for the store's.
//
// The order key of a value is the text whose characters have the codes of the bytes of
// OrderKey(value) (order_key.h), for every value of characters 1 to 255, in a database
// of any encoding that holds those characters (UTF8, LATIN1, SQL_ASCII). Its column is
// of the collation "C", which compares characters by their codes (UTF-8 keeps their
// order), so the server orders the keys as the store orders the bytes of OrderKey, and a
// key that the store computes for a search finds the server's. The expression:
//   the first 255 characters, trailing blanks dropped ............ substr, rtrim
//   the letters a-z as their capitals ............................ upper in "C", which
//                                                                  changes a-z alone
//   each character of a key of two bytes, and the one whose key
//   is a backslash (no literal holds one: chr(92)), as its key,
//   in code order (no replace meets what an earlier one put
//   in) ......................................................... replace, one each
//   each other character from 128 on as its key ................. translate, over the
//                                                                  characters of the
//                                                                  value from 128 on
// The last step's table is made of the characters the value holds from 128 on (a
// regexp_replace of the value): a value of ASCII alone, most of a zip code table, then
// costs nothing there, where a table of 126 characters would cost each of its
// characters a search of it.
//
// The rule of a value: at most as many characters as the column's declared width, and
// none but the blank to "~" (32-126) and 160-255: no control character (0-31, 127-159,
// which the programs refuse to store) and, in a UTF8 database, nothing beyond Latin-1.
// In a SQL_ASCII database the server keeps bytes as they come: a client writing UTF-8
// there writes an accented letter as two characters of Latin-1.

#include <cstddef>
#include <string>
#include <string_view>

namespace qrvn::pg {

// The form of an expression: as the store writes it, or as the server shows it back.
enum class Form { Written, Shown };

// The order key of the column named column (quoted as the form has it: by the store's
// quoting when written, by the server's quote_ident when shown).
std::string OrderKeyExpression(Form form, std::string_view column);
// The CHECK constraint of the column's values, of declared width: "CHECK (...)".
std::string ValueCheck(Form form, std::string_view column, std::size_t width);
// The default of a described column: the empty text.
std::string EmptyText(Form form);

// As the store writes them in CREATE TABLE or ALTER TABLE ... ADD COLUMN: the type,
// default and CHECK of the described column named column (quoted), of declared width,
// and the type and generation of its key column.
std::string DescribedColumnDefinition(std::string_view column, std::size_t width);
std::string KeyColumnDefinition(std::string_view column);

}  // namespace qrvn::pg
