#!/usr/bin/env bash
# Watching a started sandbox, on a Release build, with a private HOME and a fake
# distribution, in a network namespace of its own where that can be made (so
# that ports 8080, 2609 and 4848 are free whatever else runs):
#  - detection: the time from the server's first possible answer to the tool's
#    line that says it answered (`sandbox start -d --wait`), against a shell loop
#    that runs `curl` every 50 ms (bench/start_wait.py).
#    Goal: at most the anchor's.
#  - `sandbox status` when nothing listens on either port, against the two
#    `curl` requests that find the same (each refused at once).
#    Goal: the median at most 50 ms.
#
#   bench/start_wait.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-20}
for tool in hyperfine jq curl python3 setsid; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (hyperfine, jq, curl, python3, util-linux)" >&2; exit 1; }
done

if [ -z "${KOVANE_BENCH_INSIDE:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target kovane >/dev/null
  namespace=(unshare --net)
  [ "$(id -u)" -eq 0 ] || namespace=(unshare --map-root-user --net)
  if "${namespace[@]}" true 2>/dev/null && command -v ip >/dev/null; then
    exec env KOVANE_BENCH_INSIDE=1 "${namespace[@]}" sh -c 'ip link set lo up && exec "$0" "$@"' "$0" "$build"
  fi
  echo "no network namespace here: ports 8080, 2609 and 4848 must be free" >&2
fi
kovane="$build/kovane"

python3 "$root/bench/start_wait.py" "$kovane" "$runs"
echo

home=$(mktemp -d)
results=$(mktemp -d)
trap 'rm -rf "$home" "$results"' EXIT
mkdir -p "$home/.kovane/sandboxes/demo/home"
echo 'distro = "linux-sdk-7.0.0"' >"$home/.kovane/sandboxes/demo/.kovane"
export HOME=$home
hyperfine --warmup 5 --runs 50 --ignore-failure --export-json "$results/status.json" \
  --command-name 'curl of both ports' \
  "curl -s http://localhost:4848/; curl -s http://localhost:2609/server" \
  --command-name 'sandbox status' "$kovane sandbox status demo" >/dev/null 2>&1
jq -r '.results[] | "\(.command)\t\(.median * 1e6 | round / 1000) ms\t\(.max * 1e6 | round / 1000) ms"' \
  "$results/status.json" | column -t -s $'\t' -N "nothing listens,median,max"
