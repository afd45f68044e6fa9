#!/usr/bin/env bash
# The tool's JSON tokenizer against simdjson (Debian's libsimdjson-dev) on the
# 3 MB dump result of bench/task_result.sh: tokenizing alone, and decoding into
# the dump records, where simdjson's DOM feeds the same record builder.
#
#   bench/json_parser.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
dpkg-query -W -f='${Status}' libsimdjson-dev 2>/dev/null | grep -q 'install ok installed' ||
  { echo "simdjson is missing: apt-get install libsimdjson-dev" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kovane_core >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/dump_result.py" "$work/result.json"
g++ -std=c++20 -O2 -DNDEBUG -I"$root/src" -I"$build/generated" "$root/bench/json_parser_bench.cpp" \
  "$build/libkovane_core.a" -lsimdjson -lfmt -o "$work/json_parser_bench"
"$work/json_parser_bench" "$work/result.json"
