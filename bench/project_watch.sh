#!/usr/bin/env bash
# `project watch`, on a Release build, with a private HOME and a wrapper that
# only notes when it starts: the time from a save to the start of the wrapper,
# against a shell loop of `inotifywait -r` that starts the same wrapper
# (bench/project_watch.py). Goal: at most the anchor's plus the 300 ms of quiet
# that the watch waits for.
#
#   bench/project_watch.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-10}
for tool in inotifywait python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (inotify-tools, python3)" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kovane >/dev/null
python3 "$root/bench/project_watch.py" "$build/kovane" "$runs"
