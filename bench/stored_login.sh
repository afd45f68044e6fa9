#!/usr/bin/env bash
# What a stored login costs an administration command: `repo list` against the
# substitute management server on loopback, with the credentials from the
# environment, from the private credentials file, and from the desktop keyring
# (gnome-keyring-daemon, unlocked, on a session bus of its own), each on a
# Release build with a private HOME. The keyring's run loads libsecret and GLib
# and asks the Secret Service over D-Bus; goal: at most 15 ms more than the
# environment's run.
#
#   bench/stored_login.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
for tool in hyperfine jq dbus-run-session gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps installs it (hyperfine, jq: apt-get install)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kovane kovane-management-server >/dev/null
kovane="$build/kovane"

work=$(mktemp -d)
results=$(mktemp)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work" "$results"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
info_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$build/tests/kovane-management-server" --port "$port" --info-port "$info_port" --user admin --password secret \
  >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done

mkdir -p "$work/file-home" "$work/keyring-home"
HOME=$work/file-home "$kovane" remote add bench "127.0.0.1:$port" >/dev/null 2>&1
HOME=$work/file-home "$kovane" remote login bench --auth admin:secret >/dev/null 2>&1

export kovane port work results
dbus-run-session -- bash -c '
  set -euo pipefail
  printf bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  HOME=$work/keyring-home "$kovane" remote add bench "127.0.0.1:$port" >/dev/null 2>&1
  HOME=$work/keyring-home "$kovane" remote login bench --auth admin:secret >/dev/null 2>&1
  hyperfine --shell=none --warmup 10 --min-runs 100 --export-json "$results" \
    --command-name environment \
    "env HOME=$work/file-home KOVANE_CLI_REMOTE_URL=127.0.0.1:$port KOVANE_CLI_REMOTE_USER=admin KOVANE_CLI_REMOTE_PASS=secret $kovane repo list" \
    --command-name file "env HOME=$work/file-home KOVANE_CLI_REMOTE=bench DBUS_SESSION_BUS_ADDRESS= $kovane repo list" \
    --command-name keyring "env HOME=$work/keyring-home KOVANE_CLI_REMOTE=bench $kovane repo list" 2>&1 >/dev/null |
    grep -v -e "Statistical outliers" -e "^ *$" >&2 || true
'

jq -r '
  (.results[] | select(.command == "environment") | .median) as $base
  | .results[]
  | "\(.command)\t\(.median * 1000 * 1000 | round / 1000) ms\t+\((.median - $base) * 1000 * 1000 | round / 1000) ms"
' "$results" | column -t -s $'\t' -N "credentials from,median,over the environment"
