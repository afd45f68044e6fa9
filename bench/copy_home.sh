#!/usr/bin/env bash
# CopyHomeFolder of a 305-file and of a 5,000-file home template against
# `cp -a` of the same folder, in the same run, with all cores and again on two
# (taskset -c 0,1), timed to the microsecond (a copy takes a few milliseconds).
# Goal: at most 0.6 times cp's time.
#
#   bench/copy_home.sh      (RUNS, default 5; BUILD, default build/bench)
source "$(dirname "$0")/distro_common.sh"

echo "$(nproc) cores; file system of the copies: $(stat -f -c %T "$work"); load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %5s %11s %13s\n' copy cores wall "peak memory"
for files in 305 5000; do
  zip=$(archive "home-$files" --home-files "$files" --jars 0)
  distro="$work/distro-$files"
  mkdir -p "$distro" && bsdtar -xf "$zip" -C "$distro"
  distro="$distro/kovane-zolt-linux-sdk-7.0.0"
  home="$work/home"
  for set in all two; do
    use_cores "$set"
    series "kovane CopyHomeFolder, $files files" "$cores" "rm -rf '$home'" \
      "${pin[@]}" env HOME="$home" "$build/kovane_distro_bench" copy-home "$distro" bench
    ours=$median
    series "cp -a, $files files" "$cores" "rm -rf '$work/copy'" "${pin[@]}" cp -a "$distro/home" "$work/copy"
    echo "  kovane / cp -a on $cores cores: $(ratio "$ours" "$median") (goal: at most 0.60)"
  done
done
