#!/usr/bin/env bash
# Prints the sqlite3 shell script of the peer that builds what QRVNGEN builds: a table of
# four text columns filled with the rows of SOURCE (ZIP|ST|CITY|AC, LF ends), then the
# same three indexes as the generator's, in case-blind order (NOCASE).
# Usage: bench/peer_build_sql.sh SOURCE
set -euo pipefail
cat <<SQL
CREATE TABLE zips(zip TEXT, state TEXT, city TEXT, ac TEXT);
.separator |
.import $1 zips
BEGIN;
CREATE INDEX zips_zip ON zips(zip COLLATE NOCASE);
CREATE INDEX zips_state ON zips(state COLLATE NOCASE, city COLLATE NOCASE, zip COLLATE NOCASE);
CREATE INDEX zips_ac ON zips(ac COLLATE NOCASE, city COLLATE NOCASE, zip COLLATE NOCASE);
COMMIT;
SQL
