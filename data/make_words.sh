#!/bin/bash
# Makes data/words.csv, the word list of the password generator's "Word" type, from the
# American English lists that Debian ships in the wamerican and wamerican-large packages:
#   bash data/make_words.sh /usr/share/dict/american-english \
#     /usr/share/dict/american-english-large
# Keeps lower-case words of 3 to 20 letters a-z. The generator draws a record at random
# and keeps it only when it has the requested length, so each length should hold a fair
# share of the file: at most 2,500 words of each length are kept, the common words of the
# first list before those only the large list has, each group in a fixed shuffled order.
set -euo pipefail
common=${1:?common word list}
large=${2:?large word list}
cap=2500
out=$(dirname "$0")/words.csv
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C
grep -E '^[a-z]{3,20}$' "$common" | sort -u >"$tmp/common"
grep -E '^[a-z]{3,20}$' "$large" | sort -u | comm -23 - "$tmp/common" >"$tmp/rest"
shuffle() { shuf --random-source=<(yes keyvora); }
{
  echo Word
  for n in $(seq 3 20); do
    awk -v n="$n" 'length($0) == n' "$tmp/common" | shuffle >"$tmp/n"
    awk -v n="$n" 'length($0) == n' "$tmp/rest" | shuffle >>"$tmp/n"
    sed -n "1,${cap}p" "$tmp/n"
  done | sort
} >"$out"
