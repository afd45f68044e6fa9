#!/usr/bin/env bash
# Two costs of the server-task commands, on a Release build:
#  1. A finished task's result of about 3 MB, decoded and printed by
#     `dump create` against the substitute management server, next to
#     `jq --indent 4` on the same JSON in the same run. The tool's cost is the
#     difference between that run and the same command whose task finishes with
#     an empty result (both wait the same one second before polling), in wall
#     time and in CPU time. Goal: at most a tenth of jq's time.
#  2. The start-up of `dump list`, which sends no request, against /bin/true.
#     Goal: at most 2.5 times.
#
#   bench/task_result.sh [build folder]      (default: build/release-tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release-tests}
for tool in hyperfine jq python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=ON >/dev/null
cmake --build "$build" --target kovane kovane-management-server >/dev/null
kovane="$build/kovane"
server="$build/tests/kovane-management-server"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A dump result of some 3 MB: thousands of repositories with their branches and errors.
python3 "$root/bench/dump_result.py" "$work/result.json"
echo '{"repositories":[]}' >"$work/empty.json"
echo "result: $(wc -c <"$work/result.json") bytes" >&2

# Starts a substitute server whose dump task finishes with the given result; prints its URL.
start_server() {
  "$server" --port 0 --info-port 0 --dump-result "$1" >"$work/server-$2.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    url=$(sed -n 's/^Management interface on \(http:[^ ]*\) .*/\1/p' "$work/server-$2.log")
    [ -n "$url" ] && { echo "$url"; return; }
    sleep 0.05
  done
  echo "the substitute server did not start" >&2
  exit 1
}
big=$(start_server "$work/result.json" big)
small=$(start_server "$work/empty.json" small)

mkdir -p "$work/home" "$work/zolt/data/dump/nightly" "$work/zolt/data/dump/weekly"
export HOME="$work/home" ZOLT_HOME="$work/zolt" KOVANE_CLI_REMOTE_USER=bench KOVANE_CLI_REMOTE_PASS=bench
"$kovane" --version >/dev/null

hyperfine --shell=none --warmup 2 --runs "${RUNS:-15}" --export-json "$work/task.json" \
  --command-name jq "jq --indent 4 . $work/result.json" \
  --command-name result "env KOVANE_CLI_REMOTE_URL=$big $kovane dump create -d bench" \
  --command-name empty "env KOVANE_CLI_REMOTE_URL=$small $kovane dump create -d bench" 2>&1 >/dev/null |
  grep -v -e 'Statistical outliers' -e '^ *$' >&2 || true

jq -r '
  (.results | map({(.command): .}) | add) as $r
  | ($r.result.median - $r.empty.median) as $wall
  | (($r.result.user + $r.result.system) - ($r.empty.user + $r.empty.system)) as $cpu
  | ($r.jq.user + $r.jq.system) as $jqcpu
  | "jq --indent 4\t\($r.jq.median * 1000 | round) ms wall\t\($jqcpu * 1000 | round) ms cpu",
    "decode and print\t\($wall * 1000 | round) ms wall\t\($cpu * 1000 | round) ms cpu",
    "ratio to jq\t\($wall / $r.jq.median * 100 | round / 100) wall\t\($cpu / $jqcpu * 100 | round / 100) cpu"
' "$work/task.json" | column -t -s $'\t'

hyperfine --shell=none --warmup 50 --min-runs 300 --export-json "$work/start.json" \
  --command-name true "/bin/true" \
  --command-name "dump list" "$kovane dump list" 2>&1 >/dev/null |
  grep -v -e 'Statistical outliers' -e '^ *$' >&2 || true

jq -r '
  (.results[] | select(.command == "true") | .median) as $base
  | .results[]
  | "\(.command)\t\(.median * 1000 * 1000 | round / 1000) ms\t\(.median / $base * 100 | round / 100)x"
' "$work/start.json" | column -t -s $'\t' -N "command,median,ratio to /bin/true"
