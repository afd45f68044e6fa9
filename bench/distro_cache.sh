#!/usr/bin/env bash
# `kovane sandbox create NAME -v 7.0.0` of a distribution of some 254 MB taken
# from the distribution cache (its digest and the repository's checksum
# checked, then unpacked) against the same create that downloads it from the
# substitute repository, in the same run, with all cores and on two. Goal: the
# create from the cache in at most 0.5 times the downloading create's time.
#
# Twice: from a repository on loopback, where the download costs next to
# nothing (the downloading create's unpacking runs while the archive arrives,
# and its time is about that of the unpacking), and from one sending at most
# 125 MB a second, as over a 1 Gbit/s link, the fastest most users have to a
# repository. The create from the cache reads the whole archive for its SHA-256
# wherever it comes from: on loopback that pass alone is more than half the
# downloading create's time on many cores.
#
#   bench/distro_cache.sh     (RUNS, default 5; BUILD, default build/bench;
#                              LINK_RATE, bytes a second, default 125000000)
source "$(dirname "$0")/distro_common.sh"

zip=$(archive kovane-zolt-linux-sdk-7.0.0-254mb --home-files 305 --jars 425)
cat "$zip" >/dev/null
home="$work/home"
cache="$work/cache"
echo "archive: $(du -m "$zip" | cut -f1) MB; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %5s %11s %13s\n' run cores wall "peak memory"
rate=${LINK_RATE:-125000000}
for link in loopback "$rate"; do
  if [ "$link" = loopback ]; then
    serve "$zip"
    echo "from a repository on loopback:"
  else
    serve "$zip" --rate "$link"
    echo "from a repository sending at most $link bytes a second:"
  fi
  for set in all two; do
    use_cores "$set"
    create=("${pin[@]}" env HOME="$home" KOVANE_CLI_CACHE_DIR="$cache" KOVANE_CLI_ARTIFACTS_URL="$url"
      CURL_CA_BUNDLE="$ca" "$build/kovane" sandbox create bench -v 7.0.0)
    series "create, downloading" "$cores" "rm -rf '$home' '$cache'; mkdir -p '$home'" "${create[@]}"
    downloading=$median
    # The cache filled once; every run then starts with the archive in it and no distribution.
    rm -rf "$home" "$cache"; mkdir -p "$home"; "${create[@]}" >/dev/null 2>&1
    series "create, from the cache" "$cores" "rm -rf '$home'; mkdir -p '$home'" "${create[@]}"
    echo "  from the cache / downloading on $cores cores: $(ratio "$median" "$downloading") (goal: at most 0.50)"
  done
done
