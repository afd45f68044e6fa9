#!/usr/bin/env python3
"""How soon a waiting start sees its server answer, against a shell loop of curl.

Each run starts a fake server that, after a random delay, listens on the
information endpoint's port 2609 and notes the moment it listens (from then on
it answers). The tool (`sandbox start -d --wait`) or the anchor (a shell loop
of `curl` every 50 ms) runs meanwhile; the time from that moment to the line
that says the server answered is the detection time.

   start_wait.py KOVANE RUNS
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SERVER = r'''
import http.server, socketserver, sys, time
class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200); self.send_header("Content-Length", "2"); self.end_headers(); self.wfile.write(b"{}")
    def log_message(self, *args): pass
time.sleep(float(sys.argv[1]))
socketserver.TCPServer.allow_reuse_address = True
server = socketserver.TCPServer(("127.0.0.1", 2609), Answer)
open(sys.argv[2], "w").write(repr(time.time()))
server.serve_forever()
'''

ANCHOR = ("until curl -s -o /dev/null --connect-timeout 0.2 http://localhost:2609/server; "
          "do sleep 0.05; done; echo answered >&2")


def one_run(command, home, env, delay):
    listening = os.path.join(home, "listening")
    if os.path.exists(listening):
        os.remove(listening)
    script = os.path.join(home, ".kovane/distributions/kovane-zolt-linux-sdk-7.0.0/bin/server.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nexec {sys.executable} {home}/server.py {delay} {listening}\n")
    os.chmod(script, 0o755)
    server = None
    if command == "anchor":
        server = subprocess.Popen(["setsid", script], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        waiter = subprocess.Popen(["sh", "-c", ANCHOR], stderr=subprocess.PIPE, env=env)
    else:
        waiter = subprocess.Popen([command, "sandbox", "start", "-d", "--wait", "demo"], stderr=subprocess.PIPE,
                                  env=env)
    seen = None
    for line in iter(waiter.stderr.readline, b""):
        if b"answered after" in line or line == b"answered\n":
            seen = time.time()
            break
    waiter.wait()
    if seen is None and command != "anchor":
        log = os.path.join(home, ".kovane/sandboxes/demo/logs/console.log")
        shown = open(log).read() if os.path.exists(log) else ""
        sys.exit(f"{command}: no answer seen; {shown}")
    started_listening = float(open(listening).read())
    if server is not None:
        server.kill()
        server.wait()
    else:
        subprocess.run([command, "sandbox", "stop"], env=env, stderr=subprocess.DEVNULL, check=True)
    return seen - started_listening


def main():
    kovane, runs = sys.argv[1], int(sys.argv[2])
    home = tempfile.mkdtemp()
    try:
        os.makedirs(f"{home}/.kovane/distributions/kovane-zolt-linux-sdk-7.0.0/bin")
        os.makedirs(f"{home}/.kovane/sandboxes/demo/home")
        with open(f"{home}/.kovane/sandboxes/demo/.kovane", "w") as f:
            f.write('distro = "linux-sdk-7.0.0"\n')
        with open(f"{home}/server.py", "w") as f:
            f.write(SERVER)
        env = dict(os.environ, HOME=home, KOVANE_CLI_STOP_TIMEOUT="2")
        results = {"shell loop of curl every 50 ms": [], "sandbox start -d --wait": []}
        for _ in range(runs):
            delay = random.uniform(0.3, 0.8)
            results["shell loop of curl every 50 ms"].append(one_run("anchor", home, env, delay))
            results["sandbox start -d --wait"].append(one_run(kovane, home, env, delay))
        print(f"{'detection (first answer to the line that says so)':<52}{'median':>10}{'mean':>10}{'max':>10}")
        for name, times in results.items():
            ms = [t * 1000 for t in times]
            print(f"{name:<52}{statistics.median(ms):>8.1f}ms{statistics.mean(ms):>8.1f}ms{max(ms):>8.1f}ms")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
