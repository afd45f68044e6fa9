#!/usr/bin/env bash
# Peak memory (maximum resident set, GNU time) of reading large answers, on a
# Release build, against a server on loopback:
#  1. `task status` of a finished task whose result is S MB of JSON text (the
#     answer is a little over S MB, the result decoded and printed whole), for
#     people and for programs (KOVANE_CLI_OUTPUT=json). Goal: at most twice the
#     answer's size plus 32 MiB.
#  2. The version search answering 300 MB, declared and in chunks: refused at
#     16 MiB. A declared length is refused before the body is read; a body in
#     chunks is read until it passes 16 MiB (what one round of libcurl brought
#     in by then counts too).
#
#   bench/answer_memory.sh [build folder]      (default: build/release-tests; SIZES in MB, default "16 64 256")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release-tests}
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing: apt-get install python3" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=ON >/dev/null
cmake --build "$build" --target kovane >/dev/null
kovane="$build/kovane"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server for one answer and sets `url` to its base URL.
serve() {
  local name=$1
  shift
  python3 "$root/bench/answer_serve.py" "$work/$name.port" "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    [ -s "$work/$name.port" ] && { url="http://127.0.0.1:$(cat "$work/$name.port")"; return; }
    sleep 0.1
  done
  echo "the answer server did not start" >&2
  exit 1
}

# The peak memory of a command, in MiB.
peak() {
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || true
  echo $(($(tail -1 "$work/time") / 1024))
}

mkdir -p "$work/home"
export HOME="$work/home" KOVANE_CLI_REMOTE_USER=bench KOVANE_CLI_REMOTE_PASS=bench
echo "start-up (kovane --version): $(peak "$kovane" --version) MiB"
printf '%-10s %12s %12s %12s %12s\n' result answer people programs goal
for size in ${SIZES:-16 64 256}; do
  serve "task-$size" $((size * 1000 * 1000)) task
  answer=$(curl -s "$url/task/t1" | wc -c)
  people=$(peak env KOVANE_CLI_REMOTE_URL="$url" "$kovane" task status t1)
  programs=$(peak env KOVANE_CLI_REMOTE_URL="$url" KOVANE_CLI_OUTPUT=json "$kovane" task status t1)
  goal=$((2 * answer / 1048576 + 32))
  printf '%-10s %9s MiB %8s MiB %8s MiB %8s MiB\n' "$size MB" $((answer / 1048576)) "$people" "$programs" "$goal"
done

for mode in declared chunked; do
  serve "versions-$mode" $((300 * 1000 * 1000)) versions $mode
  mb=$(peak env KOVANE_CLI_ARTIFACTS_URL="$url" KOVANE_CLI_NO_INPUT=1 "$kovane" sandbox create bench -v 7.0.0)
  echo "version search of 300 MB, $mode: $mb MiB peak; $(tail -1 "$work/err")"
done
