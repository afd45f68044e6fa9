# Shared by the distribution benchmarks (sourced): builds the tool, its step
# runner and the substitute artifact repository in Release, makes the archives
# once (bench/make_distribution.py, kept in $KOVANE_BENCH_CACHE, default
# ~/.cache/kovane-bench), and measures commands' wall time (bench/measure.py)
# and peak memory (/usr/bin/time). Every script measures each command with all cores and
# again on two (`taskset -c 0,1`, the command and its children only; the
# substitute repository keeps the other cores; TWO_CORES chooses other two).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build/bench}
runs=${RUNS:-5}
cache=${KOVANE_BENCH_CACHE:-$HOME/.cache/kovane-bench}
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }
for tool in curl bsdtar taskset python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (curl, libarchive-tools, util-linux, python3)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=ON >/dev/null
cmake --build "$build" --target kovane kovane_distro_bench kovane-artifact-server >/dev/null
mkdir -p "$cache"
work=$(mktemp -d)
server_pids=()
cleanup() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# archive NAME [make_distribution.py options]: the cached archive's path.
archive() {
  local name=$1; shift
  local path="$cache/$name.zip"
  if [ ! -f "$path" ]; then
    python3 "$root/bench/make_distribution.py" "$path.part" "$@" >&2
    mv "$path.part" "$path"
  fi
  echo "$path"
}

# serve ARCHIVE [OPTION...]: the substitute repository on a free port, serving
# ARCHIVE as version 7.0.0 with its .sha256 file, with the repository's other
# options (--rate BYTES: as over a link of that speed); sets $url, $ca and
# $archive_url. Each call starts a repository of its own.
serve() {
  local zip=$1; shift
  local out="$work/server${#server_pids[@]}.out"
  "$build/tests/kovane-artifact-server" --port 0 --version 7.0.0 --archive "7.0.0=$zip" "$@" >"$out" 2>&1 &
  server_pids+=($!)
  for _ in $(seq 100); do grep -q "Press Ctrl+C" "$out" 2>/dev/null && break; sleep 0.1; done
  url=$(sed -n 's/^Artifact repository on \([^ ]*\).*/\1/p' "$out")
  ca=$(sed -n 's/^Its CA certificate: \([^ ]*\).*/\1/p' "$out")
  [ -n "$url" ] && [ -n "$ca" ] || { cat "$out" >&2; exit 1; }
  archive_url="$url/public/com/kovane/zolt/kovane-zolt-linux-sdk/7.0.0/kovane-zolt-linux-sdk-7.0.0.zip"
}

# measure PREPARE COMMAND...: runs PREPARE (shell text), then times COMMAND
# (bench/measure.py: nanoseconds, not /usr/bin/time's 10 ms); prints seconds.
measure() {
  local prepare=$1; shift
  bash -c "$prepare"
  python3 "$root/bench/measure.py" "$work/command.err" "$@" || {
    echo "failed: $*" >&2; cat "$work/command.err" >&2; exit 1; }
}

# peak_memory PREPARE COMMAND...: runs PREPARE, then COMMAND under /usr/bin/time;
# prints COMMAND's peak resident memory in kilobytes.
peak_memory() {
  local prepare=$1; shift
  bash -c "$prepare"
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/command.err" || {
    echo "failed: $*" >&2; cat "$work/command.err" >&2; exit 1; }
  cat "$work/rss"
}

# series LABEL CORES PREPARE COMMAND...: the median wall time of $runs runs
# after a warm-up, and the peak memory of one more run, as one line; they stay
# in $median and $peak (MiB).
series() {
  local label=$1 cores=$2 prepare=$3; shift 3
  local results=()
  measure "$prepare" "$@" >/dev/null
  for _ in $(seq "$runs"); do results+=("$(measure "$prepare" "$@")"); done
  median=$(printf '%s\n' "${results[@]}" | sort -n | awk -v n="$runs" '{ wall[NR] = $1 }
    END { printf "%.4f", wall[int((n + 1) / 2)] }')
  peak=$(awk -v kb="$(peak_memory "$prepare" "$@")" 'BEGIN { printf "%.1f", kb / 1024 }')
  printf '%-34s %5s %9.4f s %9.1f MiB\n' "$label" "$cores" "$median" "$peak"
}

# use_cores SET (all, two): sets $cores and $pin, the command prefix that keeps
# a command to them (two: the cores TWO_CORES, default 0,1).
use_cores() {
  if [ "$1" = all ]; then pin=(); cores=$(nproc); else pin=(taskset -c "${TWO_CORES:-0,1}"); cores=2; fi
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
