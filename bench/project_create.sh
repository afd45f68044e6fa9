#!/usr/bin/env bash
# `project create` of a local starter of 2,000 files in 200 commits, cloned over
# smart HTTP on TLS from the tests' git remote (git http-backend behind a
# loopback HTTPS server with a certificate authority of its own), next to
# `git clone` of the same repository from the same server in the same run.
# Both verify the server's certificate against that authority. With all cores
# and again on two (taskset -c 0,1, or TWO_CORES: the two clients, the server
# keeps the other cores). Goal: at most 1.0 times git's time.
#
#   bench/project_create.sh [build folder]      (default: build/release-tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release-tests}
for tool in hyperfine git python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=ON >/dev/null
cmake --build "$build" --target kovane kovane-git-https-server >/dev/null
kovane="$build/kovane"
server="$build/tests/kovane-git-https-server"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The starter: 10 files of about 1 KB added in each of 200 commits, with a
# Gradle wrapper and gradle.properties; built with fast-import in one go.
export GIT_CONFIG_NOSYSTEM=1 HOME="$work/home"
mkdir -p "$work/home" "$work/repos"
git init -q --bare -b main "$work/repos/starter.git"
python3 - "$work/import" <<'PY'
import sys
out = open(sys.argv[1], "w")
line = "the quick brown fox jumps over the lazy dog %d\n"
mark = 0
for commit in range(200):
    out.write("commit refs/heads/main\n")
    out.write("committer Bench <bench@example.invalid> %d +0000\n" % (1600000000 + commit))
    message = "Commit %d\n" % commit
    out.write("data %d\n%s" % (len(message), message))
    files = []
    if commit == 0:
        files.append(("100755", "gradlew", "#!/bin/sh\necho gradle\n"))
        files.append(("100644", "gradle.properties", "group = old\nversion = 0.0.1\nprojectName = old\n"))
    for index in range(10):
        number = commit * 10 + index
        text = "".join(line % (number * 100 + i) for i in range(22))
        files.append(("100644", "module%02d/src/file%04d.txt" % (number % 40, number), text))
    for mode, path, text in files:
        data = text.encode()
        out.write("M %s inline %s\ndata %d\n" % (mode, path, len(data)))
        out.write(text + "\n")
    out.write("\n")
PY
git -C "$work/repos/starter.git" fast-import --quiet <"$work/import"
git -C "$work/repos/starter.git" repack -q -a -d
echo "starter: $(git -C "$work/repos/starter.git" rev-list --count main) commits," \
  "$(git -C "$work/repos/starter.git" ls-tree -r main | wc -l) files" >&2

"$server" --root "$work/repos" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  base=$(sed -n 's/^Repositories below .* on \(https:[^ ]*\)$/\1/p' "$work/server.log")
  [ -n "$base" ] && break
  sleep 0.05
done
[ -n "$base" ] || { echo "the git server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
authority=$(sed -n 's/^SSL_CERT_FILE=//p' "$work/server.log")
url="${base}starter.git"

# Standard input is not a terminal: the closing question (link a sandbox?) is
# abandoned at once. The tool trusts CURL_CA_BUNDLE before SSL_CERT_FILE, git GIT_SSL_CAINFO before its settings.
unset SSL_CERT_DIR
export CURL_CA_BUNDLE="$authority" SSL_CERT_FILE="$authority" GIT_SSL_CAINFO="$authority"
"$kovane" --version >/dev/null

echo "$(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for set in all two; do
  # hyperfine itself is kept to the two cores: what it starts inherits them.
  if [ "$set" = all ]; then pin=(); cores=$(nproc); else pin=(taskset -c "${TWO_CORES:-0,1}"); cores=2; fi
  "${pin[@]}" hyperfine --shell=none --warmup 2 --runs "${RUNS:-10}" --export-json "$work/create.json" \
    --prepare "rm -rf $work/out" \
    --command-name "git clone" "git clone -q $url $work/out/git" \
    --command-name "kovane project create" \
    "$kovane project create com.acme.bench -r $url -d $work/out/kovane -v 1.0.0" 2>&1 >/dev/null |
    grep -v '^$' >&2 || true
  python3 - "$work/create.json" "$cores" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
git, kovane = results["git clone"], results["kovane project create"]
ratio = kovane["mean"] / git["mean"]
print("on %s cores: git clone %.1f ms, kovane project create %.1f ms: %.2f times git's time (goal: at most 1.0)"
      % (sys.argv[2], git["mean"] * 1000, kovane["mean"] * 1000, ratio))
PY
done
