#!/usr/bin/env bash
# Prints COUNT made-up rows of the zip code source text (ZIP|ST|CITY|AC, LF ends), in no
# particular order: zip codes 00000-99999, the 50 states, cities "CITY XY n" (26 x 26 x
# 5000 names, none of them a real city) and area codes 200-999. Row i is drawn from
# i * 2654435761 mod 2^32, a multiplicative hash computed exactly in two halves (a
# double holds the whole product only below 2^53). The same COUNT always gives the same
# rows.
# Usage: bench/synthetic_rows.sh COUNT
set -euo pipefail
awk -v n="$1" 'BEGIN {
  split("AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY", st, " ")
  k = 2654435761
  for (i = 0; i < n; i++) {
    low = i % 65536; high = int(i / 65536)
    h = (low * k + ((high * k) % 65536) * 65536) % 4294967296
    printf "%05d|%s|CITY %c%c %d|%d\n", h % 100000, st[h % 50 + 1], 65 + h % 26, 65 + int(h / 26) % 26, int(h / 676) % 5000, 200 + h % 800
  }
}'
