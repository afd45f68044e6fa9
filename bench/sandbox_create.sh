#!/usr/bin/env bash
# `kovane sandbox create NAME -v 7.0.0` end to end with the distribution absent
# (version search, download of some 254 MB with its checksum, extraction, home
# copy) against the chain that does the same work: curl -o, bsdtar -xf, cp -a,
# on the same files from the same substitute repository, in the same run.
# Goals: at most 0.35 times the chain's time with 8 or more cores, at most 0.6
# on two.
#
#   bench/sandbox_create.sh     (RUNS, default 5; BUILD, default build/bench)
source "$(dirname "$0")/distro_common.sh"

zip=$(archive kovane-zolt-linux-sdk-7.0.0-254mb --home-files 305 --jars 425)
serve "$zip"
cat "$zip" >/dev/null
home="$work/home"
chain="$work/chain"
cat >"$work/chain.sh" <<CHAIN
set -e
curl -sS --fail --cacert '$ca' -o '$chain/archive.zip' '$archive_url'
mkdir -p '$chain/distributions' '$chain/sandbox'
bsdtar -xf '$chain/archive.zip' -C '$chain/distributions'
cp -a '$chain/distributions/kovane-zolt-linux-sdk-7.0.0/home' '$chain/sandbox/home'
rm '$chain/archive.zip'
CHAIN
echo "archive: $(du -m "$zip" | cut -f1) MB; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %5s %11s %13s\n' run cores wall "peak memory"
for set in all two; do
  use_cores "$set"
  series "kovane sandbox create" "$cores" "rm -rf '$home'; mkdir -p '$home'" \
    "${pin[@]}" env HOME="$home" KOVANE_CLI_ARTIFACTS_URL="$url" CURL_CA_BUNDLE="$ca" \
    "$build/kovane" sandbox create bench -v 7.0.0
  ours=$median
  series "curl + bsdtar + cp -a" "$cores" "rm -rf '$chain'; mkdir -p '$chain'" "${pin[@]}" bash "$work/chain.sh"
  echo "  kovane / chain on $cores cores: $(ratio "$ours" "$median")" \
    "(goal: at most $([ "$set" = all ] && echo 0.35 || echo 0.60))"
done
