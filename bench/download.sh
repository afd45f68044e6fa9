#!/usr/bin/env bash
# The download of a distribution archive of some 254 MB over loopback HTTPS
# from the substitute repository (checksum verified, as the tool does whenever
# the repository serves one) against `curl -o` of the same URL in the same run,
# with all cores and on two. Goals: at most 1.0 times curl's time and at most
# 20 MiB peak memory.
#
#   bench/download.sh       (RUNS, default 5; BUILD, default build/bench)
source "$(dirname "$0")/distro_common.sh"

zip=$(archive kovane-zolt-linux-sdk-7.0.0-254mb --home-files 305 --jars 425)
serve "$zip"
cat "$zip" >/dev/null
home="$work/home"
echo "archive: $(du -m "$zip" | cut -f1) MB; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %5s %11s %13s\n' tool cores wall "peak memory"
for set in all two; do
  use_cores "$set"
  series "kovane (downloadDistro)" "$cores" "rm -rf '$home'; mkdir -p '$home'" \
    "${pin[@]}" env HOME="$home" KOVANE_CLI_ARTIFACTS_URL="$url" CURL_CA_BUNDLE="$ca" \
    "$build/kovane_distro_bench" download 7.0.0
  ours=$median ourPeak=$peak
  series "curl -o" "$cores" "rm -f '$work/curl.zip'" \
    "${pin[@]}" curl -sS --fail --cacert "$ca" -o "$work/curl.zip" "$archive_url"
  echo "  kovane / curl on $cores cores: $(ratio "$ours" "$median") (goal: at most 1.00)," \
    "peak memory $ourPeak MiB (goal: at most 20)"
done
