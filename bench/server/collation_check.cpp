// Whether a collation of the server could give the store's text order (TextCompare) in
// place of the order keys: for each collation the server offers (and a case-blind ICU
// one made for the check), the texts below sorted by the server against the same texts
// sorted by TextCompare, and how long an index over a million such texts takes to build,
// beside the same index over their order keys (bytea, compared byte by byte).
//
// The texts: every character 1 to 255 (a text cannot hold code 0 on the server), each
// also followed by a blank and by "A", and pairs that differ only in letter case. Two
// texts equal in the text order (letter case, trailing blanks) must sort next to each
// other and compare equal; the check counts the texts that land elsewhere than the
// text order puts them and the equal pairs the collation tells apart.
//
// Usage: qrvn-collation-check CONNINFO (a database whose encoding is UTF8)

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "store/store.h"

namespace {

PGresult* Run(PGconn* connection, const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(connection));
        std::exit(1);
    }
    return result;
}

// text as a literal of the server (LATIN1 on this connection), escaped.
std::string Literal(PGconn* connection, const std::string& text) {
    char* quoted = PQescapeLiteral(connection, text.data(), text.size());
    std::string literal(quoted);
    PQfreemem(quoted);
    return literal;
}

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int code = 1; code < 256; ++code) {
        const std::string one(1, static_cast<char>(code));
        texts.insert(texts.end(), {one, one + " ", one + "A"});
    }
    texts.insert(texts.end(), {"athens", "ATHENS", "Athens  ", "ATH", "saint joseph", "SAINT JOSEPH", "Saint-Joseph"});
    return texts;
}

double Seconds(PGconn* connection, const std::string& sql) {
    const auto start = std::chrono::steady_clock::now();
    PQclear(Run(connection, sql));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CONNINFO\n", argv[0]);
        return 2;
    }
    PGconn* connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(connection));
        return 1;
    }
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    PQclear(Run(connection, "SET client_encoding = 'LATIN1'"));
    PQclear(Run(connection,
                "DROP TABLE IF EXISTS texts; CREATE TEMP TABLE texts (place int, value text); "
                "DROP COLLATION IF EXISTS case_blind; CREATE COLLATION case_blind "
                "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)"));
    const std::vector<std::string> texts = Texts();
    std::string insert = "INSERT INTO texts VALUES ";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        insert += (i == 0 ? "(" : ", (") + std::to_string(i) + ", " + Literal(connection, texts[i]) + ")";
    }
    PQclear(Run(connection, insert));

    // The text order: places in order, equal texts in list order.
    std::vector<std::size_t> expected(texts.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return qrvn::TextCompare(texts[a], texts[b]) < 0; });
    std::vector<std::size_t> rank(texts.size());
    for (std::size_t i = 0; i < expected.size(); ++i) rank[expected[i]] = i;

    PGresult* collations = Run(connection,
                               "SELECT collname FROM pg_collation WHERE collencoding IN (-1, 6) AND "
                               "collname IN ('C', 'POSIX', 'ucs_basic', 'und-x-icu', 'en-US-x-icu', 'en_US', "
                               "'C.utf8', 'case_blind') ORDER BY collname");
    std::printf("%-14s %10s %14s\n", "collation", "misplaced", "equal_told_apart");
    for (int c = 0; c < PQntuples(collations); ++c) {
        const std::string name = PQgetvalue(collations, c, 0);
        PGresult* sorted =
            Run(connection, "SELECT place FROM texts ORDER BY value COLLATE \"" + name + "\", place");
        int misplaced = 0;
        for (int row = 0; row < PQntuples(sorted); ++row) {
            const std::size_t place = std::stoul(PQgetvalue(sorted, row, 0));
            // A text is in place when the text order ranks it as its position does, or
            // when it equals (in the text order) the text that belongs there.
            const std::size_t belongs = expected[static_cast<std::size_t>(row)];
            if (place != belongs && qrvn::TextCompare(texts[place], texts[belongs]) != 0) ++misplaced;
        }
        PQclear(sorted);
        PGresult* pairs = Run(connection, "SELECT a.place, b.place FROM texts a JOIN texts b ON a.place < b.place "
                                          "WHERE a.value COLLATE \"" + name + "\" <> b.value COLLATE \"" + name + "\"");
        int apart = 0;
        for (int row = 0; row < PQntuples(pairs); ++row) {
            const std::size_t a = std::stoul(PQgetvalue(pairs, row, 0));
            const std::size_t b = std::stoul(PQgetvalue(pairs, row, 1));
            if (qrvn::TextCompare(texts[a], texts[b]) == 0) ++apart;
        }
        PQclear(pairs);
        std::printf("%-14s %10d %14d\n", name.c_str(), misplaced, apart);
    }
    PQclear(collations);

    // Building an index: a million city-like texts, over their order keys and over the
    // text itself in the cheapest collation (C).
    // The texts are capitals, digits and blanks, whose order keys are the texts' own bytes.
    PQclear(Run(connection,
                "CREATE TEMP TABLE cities AS SELECT value, convert_to(value, 'UTF8') AS key FROM (SELECT 'CITY ' || "
                "chr(65 + i % 26) || chr(65 + (i / 26) % 26) || ' ' || (i % 5000) AS value "
                "FROM generate_series(1, 1000000) AS i) AS made; ANALYZE cities"));
    const double keyIndex = Seconds(connection, "CREATE INDEX ON cities (key)");
    const double textIndex = Seconds(connection, "CREATE INDEX ON cities (value COLLATE \"C\")");
    const double icuIndex = Seconds(connection, "CREATE INDEX ON cities (value COLLATE \"und-x-icu\")");
    std::printf("index over 1M texts: order keys %.2f s, text COLLATE \"C\" %.2f s, text und-x-icu %.2f s\n", keyIndex,
                textIndex, icuIndex);
    PQfinish(connection);
    return 0;
}
