# Shared by the distribution benchmarks (sourced): builds the tool, its step
# runner and the substitute artifact repository in Release, makes the archives
# once (bench/make_distribution.py, kept in $KOVANE_BENCH_CACHE, default
# ~/.cache/kovane-bench), and measures commands with /usr/bin/time -v.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build/bench}
runs=${RUNS:-5}
cache=${KOVANE_BENCH_CACHE:-$HOME/.cache/kovane-bench}
for tool in curl bsdtar taskset python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (curl, libarchive-tools, util-linux, python3)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=ON >/dev/null
cmake --build "$build" --target kovane kovane_distro_bench kovane-artifact-server >/dev/null
mkdir -p "$cache"
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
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

# serve ARCHIVE: the substitute repository on a free port, serving ARCHIVE as
# version 7.0.0 with its .sha256 file; sets $url, $ca and $archive_url.
serve() {
  "$build/tests/kovane-artifact-server" --port 0 --version 7.0.0 --archive "7.0.0=$1" >"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q "Press Ctrl+C" "$work/server.out" 2>/dev/null && break; sleep 0.1; done
  url=$(sed -n 's/^Artifact repository on \([^ ]*\).*/\1/p' "$work/server.out")
  ca=$(sed -n 's/^Its CA certificate: \([^ ]*\).*/\1/p' "$work/server.out")
  [ -n "$url" ] && [ -n "$ca" ] || { cat "$work/server.out" >&2; exit 1; }
  archive_url="$url/public/com/kovane/zolt/kovane-zolt-linux-sdk/7.0.0/kovane-zolt-linux-sdk-7.0.0.zip"
}

# measure PREPARE COMMAND...: runs PREPARE (shell text), then times COMMAND;
# prints "seconds kilobytes".
measure() {
  local prepare=$1; shift
  local log="$work/time.log"
  bash -c "$prepare"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/command.err" || {
    echo "failed: $*" >&2; cat "$work/command.err" "$log" >&2; exit 1; }
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  echo "$wall $rss"
}

# series LABEL CORES PREPARE COMMAND...: the median wall time and the largest
# peak memory of $runs runs after a warm-up, as one line; the median in $median.
series() {
  local label=$1 cores=$2 prepare=$3; shift 3
  local results=()
  measure "$prepare" "$@" >/dev/null
  for _ in $(seq "$runs"); do results+=("$(measure "$prepare" "$@")"); done
  read -r median peak < <(printf '%s\n' "${results[@]}" | sort -n | awk -v n="$runs" '
    { wall[NR] = $1; if ($2 > rss) rss = $2 }
    END { printf "%.3f %.1f\n", wall[int((n + 1) / 2)], rss / 1024 }')
  printf '%-34s %5s %9.3f s %9.1f MiB\n' "$label" "$cores" "$median" "$peak"
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
