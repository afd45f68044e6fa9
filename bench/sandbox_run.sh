#!/usr/bin/env bash
# Starting and stopping a sandbox, in one run, on a Release build, with a
# private HOME and a fake distribution:
#  - `sandbox start -d` against `setsid -f` of the same start script (the
#    anchor: starting the script detached and nothing else). The script writes
#    nothing and ends at once; the record is cleared before each start.
#    Goal: the median at most 20 ms above the anchor's.
#  - `sandbox stop` of a server that ends at once on SIGTERM (a shell with a
#    background job, both ending on it) against signalling the same tree's
#    process group by hand and waiting with pidwait until every process of its
#    session has ended (the anchor). Ended processes that wait to be reaped
#    count as gone for both.
#    Goal: the median at most 50 ms above the anchor's.
# Port 8080 must be free: `sandbox start` tests it.
#
#   bench/sandbox_run.sh [build folder]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-50}
for tool in hyperfine jq setsid pidwait; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (hyperfine, jq, util-linux, procps)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kovane >/dev/null
kovane="$build/kovane"

home=$(mktemp -d)
results=$(mktemp -d)
cleanup() {
  HOME=$home "$kovane" sandbox stop >/dev/null 2>&1 || true
  [ -s "$home/leader" ] && kill -KILL -"$(cat "$home/leader")" 2>/dev/null || true
  rm -rf "$home" "$results"
}
trap cleanup EXIT
distro=$home/.kovane/distributions/kovane-zolt-linux-sdk-7.0.0
mkdir -p "$distro/bin" "$home/.kovane/sandboxes/demo/home"
echo 'distro = "linux-sdk-7.0.0"' >"$home/.kovane/sandboxes/demo/.kovane"
export HOME=$home
clear="printf 'running = \"\"\nPID = 0\n' > $home/.kovane/sandboxes/.kovane"

printf '#!/bin/sh\nexit 0\n' >"$distro/bin/server.sh"
chmod 755 "$distro/bin/server.sh"
hyperfine --warmup 5 --runs "$runs" --export-json "$results/start.json" \
  --prepare "$clear" \
  --command-name 'setsid -f server.sh' "setsid -f $distro/bin/server.sh -Dzolt.home=$home" \
  --command-name 'sandbox start -d' "$kovane sandbox start -d demo" >/dev/null

# A server that ends at once on SIGTERM; "ready" once its job runs.
ready=$home/.kovane/sandboxes/demo/home/ready
cat >"$distro/bin/server.sh" <<EOF
#!/bin/sh
trap 'exit 0' TERM
sleep 1000 &
echo \$\$ > $home/leader
touch $ready
wait
EOF
await="while [ ! -e $ready ]; do sleep 0.001; done"
hyperfine --warmup 3 --runs "$runs" --export-json "$results/stop.json" \
  --command-name 'kill -TERM, pidwait' \
  --prepare "rm -f $ready; $clear; setsid -f $distro/bin/server.sh; $await" \
  "sid=\$(cat $home/leader); kill -TERM -\$sid; pidwait -s \$sid" \
  --command-name 'sandbox stop' \
  --prepare "rm -f $ready; $clear; $kovane sandbox start -d demo 2>/dev/null; $await" \
  "$kovane sandbox stop" >/dev/null

jq -rs '
  .[] | .results as $r | ($r[0].median) as $anchor | $r[]
  | "\(.command)\t\(.median * 1e6 | round / 1000) ms\t\((.median - $anchor) * 1e6 | round / 1000) ms"
' "$results/start.json" "$results/stop.json" | column -t -s $'\t' -N "command,median,above the anchor"
