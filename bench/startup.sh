#!/usr/bin/env bash
# Start-up cost of the commands that touch nothing but the command line, measured
# against /bin/true on a Release build, with a private HOME so that the store's
# folders are created once and then found, with all cores and again on two
# (taskset -c 0,1, or TWO_CORES). Goal: every ratio at most 2.0.
#
#   bench/startup.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
command -v hyperfine >/dev/null || { echo "hyperfine is missing: apt-get install hyperfine" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kovane >/dev/null
kovane="$build/kovane"

home=$(mktemp -d)
results=$(mktemp)
trap 'rm -rf "$home" "$results"' EXIT
HOME=$home "$kovane" --version >/dev/null

echo "$(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for set in all two; do
  # hyperfine itself is kept to the two cores: what it starts inherits them.
  if [ "$set" = all ]; then pin=(); cores=$(nproc); else pin=(taskset -c "${TWO_CORES:-0,1}"); cores=2; fi
  HOME=$home "${pin[@]}" hyperfine --shell=none --warmup 50 --min-runs 300 --export-json "$results" \
    --command-name true "/bin/true" \
    --command-name version "$kovane --version" \
    --command-name help "$kovane --help" \
    --command-name completion "$kovane sandbox ls --generate-bash-completion" 2>&1 >/dev/null |
    grep -v -e 'Statistical outliers' -e '^ *$' >&2 || true
  echo "on $cores cores (goal: every ratio at most 2.0):"
  jq -r '
    (.results[] | select(.command == "true") | .median) as $base
    | .results[]
    | "\(.command)\t\(.median * 1000 * 1000 | round / 1000) ms\t\(.median / $base * 100 | round / 100)x"
  ' "$results" | column -t -s $'\t' -N "command,median,ratio to /bin/true"
done
