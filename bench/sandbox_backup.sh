#!/usr/bin/env bash
# `sandbox backup` of a sandbox with the 5,000-file home template against
# `zip -r -y -q` of the same folder, in the same run, with all cores and again
# on two (taskset -c 0,1). Goal: at most 0.5 of zip's time on 8 or more cores,
# at most 1.0 on two.
#
#   bench/sandbox_backup.sh      (RUNS, default 5; BUILD, default build/bench)
source "$(dirname "$0")/distro_common.sh"
command -v zip >/dev/null || { echo "zip is missing: apt-get install zip" >&2; exit 1; }

echo "$(nproc) cores; file system of the archives: $(stat -f -c %T "$work"); load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %5s %11s %13s\n' backup cores wall "peak memory"
zip=$(archive "home-5000" --home-files 5000 --jars 0)
distro="$work/distro"
mkdir -p "$distro" && bsdtar -xf "$zip" -C "$distro"
home="$work/user"
box="$home/.kovane/sandboxes/box"
mkdir -p "$box" "$home/.kovane/distributions"
cp -a "$distro/kovane-zolt-linux-sdk-7.0.0/home" "$box/home"
echo 'distro = "linux-sdk-7.0.0"' >"$box/.kovane"
echo "home: $(find "$box/home" -type f | wc -l) files, $(du -sh "$box/home" | cut -f1)"
for set in all two; do
  use_cores "$set"
  series "kovane sandbox backup" "$cores" "rm -f '$work/box.zip'" \
    "${pin[@]}" env HOME="$home" KOVANE_CLI_ARTIFACTS_URL=http://127.0.0.1:9 "$build/kovane" sandbox backup box \
    --output "$work/box.zip"
  ours=$median
  series "zip -r -y -q" "$cores" "rm -f '$work/zip.zip'" \
    "${pin[@]}" bash -c "cd '$home/.kovane/sandboxes' && zip -r -y -q '$work/zip.zip' box"
  goal=$([ "$set" = all ] && echo 0.50 || echo 1.00)
  echo "  kovane / zip on $cores cores: $(ratio "$ours" "$median") (goal: at most $goal)"
done
echo "archive sizes: kovane $(stat -c %s "$work/box.zip") bytes, zip $(stat -c %s "$work/zip.zip") bytes"
