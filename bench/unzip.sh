#!/usr/bin/env bash
# Extraction of a distribution-sized archive: the tool's Unzip (through
# tools/kovane_unzip_bench.cpp, built from the same code) against `bsdtar -xf`
# and `unzip -q`, in the same run, each into a fresh folder, with all cores and
# again on two (taskset -c 0,1). Reports the median wall time of several runs
# and the largest peak memory, from /usr/bin/time -v.
# Goals: at most half of bsdtar's time with 8 or more cores, at most 1.15 times
# bsdtar's on two cores, peak memory under 32 MB.
#
#   bench/unzip.sh [build folder]      (default: build/release)
#
# The archive (about 300 MB unpacked in some 2,400 entries: small text files,
# jars of 50 KB to 2 MB, a few files of 20 to 40 MB, symbolic links) is made
# once by bench/make_distribution.py and kept in $KOVANE_BENCH_CACHE (default
# ~/.cache/kovane-bench). Runs: $RUNS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-5}
cache=${KOVANE_BENCH_CACHE:-$HOME/.cache/kovane-bench}
for tool in bsdtar unzip taskset python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (libarchive-tools, unzip, util-linux, python3)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kovane_unzip_bench >/dev/null
bench="$build/kovane_unzip_bench"

mkdir -p "$cache"
archive="$cache/kovane-zolt-linux-sdk-7.0.0-v2.zip"
if [ ! -f "$archive" ]; then
  python3 "$root/bench/make_distribution.py" "$archive.part"
  mv "$archive.part" "$archive"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$archive" >/dev/null  # every tool reads it from the page cache

# One timed extraction into a fresh folder: prints "seconds kilobytes".
measure() {
  local target="$work/out" log="$work/time.log"
  rm -rf "$target" && mkdir "$target"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; cat "$log" >&2; exit 1; }
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  echo "$wall $rss"
}

# Median wall time and largest peak memory of $runs extractions.
series() {
  local label=$1 cores=$2; shift 2
  local results=()
  measure "$@" >/dev/null  # warm-up
  for _ in $(seq "$runs"); do results+=("$(measure "$@")"); done
  printf '%s\n' "${results[@]}" | sort -n | awk -v label="$label" -v cores="$cores" -v n="$runs" '
    { wall[NR] = $1; if ($2 > rss) rss = $2 }
    END { printf "%-8s %-6s %8.2f s %8.1f MB\n", label, cores, wall[int((n + 1) / 2)], rss / 1024 }'
}

out="$work/out"
cores=$(nproc)
echo "$(unzip -Z1 "$archive" | wc -l) entries, $(unzip -Zt "$archive" | sed -n 's/.* \([0-9]*\) bytes uncompressed.*/\1/p' | awk '{ printf "%.0f", $1 / 1e6 }') MB unpacked, $(du -m "$archive" | cut -f1) MB archive; $cores cores"
printf '%-8s %-6s %10s %11s\n' tool cores wall "peak memory"
for set in all two; do
  if [ $set = all ]; then pin=(); label=$cores; else pin=(taskset -c 0,1); label=2; fi
  series kovane "$label" "${pin[@]}" "$bench" "$archive" "$out"
  series bsdtar "$label" "${pin[@]}" bsdtar -xf "$archive" -C "$out"
  series unzip "$label" "${pin[@]}" unzip -q "$archive" -d "$out"
done
