#!/usr/bin/env bash
# A download of a distribution of some 254 MB from nginx (Debian's, serving
# the repository's files on loopback over HTTPS) cut at 60 %: nginx stops
# sending after 60 % of the archive (limit_rate_after, then one byte a second)
# and the tool is killed; nginx is started again without the limit, and the
# next `sandbox create` resumes the download. The bytes the resumed answer
# carried on the wire (nginx's $body_bytes_sent) against the archive's size.
# Goal: at most 0.45 of the archive.
#
#   bench/distro_resume.sh     (BUILD, default build/bench)
source "$(dirname "$0")/distro_common.sh"
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "nginx is missing" >&2; exit 1; }

zip=$(archive kovane-zolt-linux-sdk-7.0.0-254mb --home-files 305 --jars 425)
size=$(stat -c %s "$zip")
root="$work/root"
path=public/com/kovane/zolt/kovane-zolt-linux-sdk/7.0.0/kovane-zolt-linux-sdk-7.0.0.zip
mkdir -p "$root/api/search" "$(dirname "$root/$path")"
cp "$zip" "$root/$path"
(cd "$(dirname "$root/$path")" && sha256sum kovane-zolt-linux-sdk-7.0.0.zip >kovane-zolt-linux-sdk-7.0.0.zip.sha256)
echo '{"results":[{"version":"7.0.0","integration":false}]}' >"$root/api/search/versions"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout "$work/key.pem" \
  -out "$work/cert.pem" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" 2>/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

nginx_pid=
start_nginx() {  # start_nginx EXTRA-DIRECTIVES
  cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/nginx.pid;
error_log $work/error.log;
events {}
http {
  log_format served '\$status \$uri \$body_bytes_sent';
  access_log $work/access.log served;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $work/cert.pem;
    ssl_certificate_key $work/key.pem;
    root $root;
    $1
    location ~ /versions\$ { default_type application/json; }
  }
}
CONF
  : >"$work/access.log"
  /usr/sbin/nginx -p "$work" -e "$work/error.log" -c "$work/nginx.conf" &
  nginx_pid=$!
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return; sleep 0.05; done
  cat "$work/error.log" >&2; exit 1
}
stop_nginx() { kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; }
trap 'stop_nginx 2>/dev/null; cleanup' EXIT

home="$work/home"
part="$home/.cache/kovane/distributions/kovane-zolt-linux-sdk-7.0.0.zip.part"
tool=(env HOME="$home" KOVANE_CLI_ARTIFACTS_URL="https://127.0.0.1:$port" CURL_CA_BUNDLE="$work/cert.pem"
  "$build/kovane" sandbox create)
cut=$((size * 6 / 10))
start_nginx "limit_rate_after $cut; limit_rate 1;"
"${tool[@]}" cut -v 7.0.0 >/dev/null 2>&1 &
tool_pid=$!
for _ in $(seq 600); do [ "$(stat -c %s "$part" 2>/dev/null || echo 0)" -ge "$cut" ] && break; sleep 0.1; done
sleep 0.5
kill -9 "$tool_pid"; wait "$tool_pid" 2>/dev/null || true
kept=$(stat -c %s "$part")
stop_nginx
start_nginx ""
"${tool[@]}" resumed -v 7.0.0 >/dev/null 2>"$work/resumed.err" || { cat "$work/resumed.err" >&2; exit 1; }
stop_nginx
read -r status _ sent < <(grep " /$path " "$work/access.log" | tail -1)
echo "archive: $size bytes; kept at the kill: $kept bytes ($(ratio "$kept" "$size") of it)"
echo "resumed answer: status $status, $sent bytes on the wire: $(ratio "$sent" "$size") of the archive (goal: at most 0.45)"
