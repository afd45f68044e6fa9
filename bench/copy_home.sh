#!/usr/bin/env bash
# CopyHomeFolder of a 305-file and of a 5,000-file home template against
# `cp -a` of the same folder, in the same run, with all cores and again on two
# (taskset -c 0,1). Goals: at most 0.6 times cp's time with 8 or more cores,
# at most 1.0 times on two.
#
#   bench/copy_home.sh      (RUNS, default 5; BUILD, default build/bench)
source "$(dirname "$0")/distro_common.sh"

echo "$(nproc) cores; file system of the copies: $(stat -f -c %T "$work")"
printf '%-34s %5s %11s %13s\n' copy cores wall "peak memory"
for files in 305 5000; do
  zip=$(archive "home-$files" --home-files "$files" --jars 0)
  distro="$work/distro-$files"
  mkdir -p "$distro" && bsdtar -xf "$zip" -C "$distro"
  distro="$distro/kovane-zolt-linux-sdk-7.0.0"
  home="$work/home"
  for set in all two; do
    if [ $set = all ]; then pin=(); cores=$(nproc); else pin=(taskset -c 0,1); cores=2; fi
    series "kovane CopyHomeFolder, $files files" "$cores" "rm -rf '$home'" \
      "${pin[@]}" env HOME="$home" "$build/kovane_distro_bench" copy-home "$distro" bench
    ours=$median
    series "cp -a, $files files" "$cores" "rm -rf '$work/copy'" "${pin[@]}" cp -a "$distro/home" "$work/copy"
    echo "  kovane / cp -a: $(ratio "$ours" "$median") (goal: at most $([ $set = all ] && echo 0.60 || echo 1.00))"
  done
done
