#!/usr/bin/env bash
# The doctor's wall time when every endpoint it asks is silent: listeners on
# loopback that take the connection and never answer, for the artifact
# repository, the marketplace, the management remote, the information endpoint
# (port 2609, when free) and the proxy. Every check has 2 s; goal: the whole
# run under 2.5 s, on a Release build with a private HOME.
#
#   bench/doctor_silent.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
command -v hyperfine >/dev/null || { echo "hyperfine is missing: apt-get install hyperfine" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kovane >/dev/null
kovane="$build/kovane"

work=$(mktemp -d)
listener_pid=
cleanup() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Listens on four free ports and on 2609 when it can; accepts nothing, so
# connections complete in the backlog and every request waits for ever.
python3 -c '
import socket, sys, time
ports = []
for _ in range(4):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64); ports.append(s)
try:
    info = socket.socket(); info.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    info.bind(("127.0.0.1", 2609)); info.listen(64); ports.append(info)
except OSError:
    print("port 2609 is taken: the information endpoint is not silent in this run", file=sys.stderr)
print(" ".join(str(s.getsockname()[1]) for s in ports[:4]), flush=True)
time.sleep(3600)
' >"$work/ports" &
listener_pid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
read -r artifacts market remote proxy <"$work/ports"

mkdir -p "$work/home"
hyperfine --shell=none --warmup 1 --runs 10 -i --command-name "doctor, every endpoint silent" \
  "env HOME=$work/home KOVANE_CLI_ARTIFACTS_URL=http://127.0.0.1:$artifacts \
   KOVANE_CLI_MARKET_URL=http://127.0.0.1:$market/graphql KOVANE_CLI_REMOTE_URL=http://127.0.0.1:$remote \
   https_proxy=http://127.0.0.1:$proxy KOVANE_CLI_GIT_URL=https://git.test/ $kovane doctor"
