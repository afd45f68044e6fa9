#!/usr/bin/env python3
"""A server on loopback for bench/answer_memory.sh: answers every GET with one
JSON body of about SIZE bytes, made once, and prints its port.

  answer_serve.py PORT_FILE SIZE task|versions [chunked]
task: a finished task whose result (progress.info) holds SIZE bytes of JSON
text; versions: a version search padded to SIZE bytes.
"""
import http.server
import json
import socketserver
import sys

port_file, size, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
chunked = len(sys.argv) > 4 and sys.argv[4] == "chunked"
if kind == "task":
    result = json.dumps({"repositories": [{"repositoryId": "r" * size}]})
    body = json.dumps({"id": "t1", "state": "FINISHED", "startTime": "2020-01-01T00:00:00Z",
                       "progress": {"current": 1, "total": 1, "info": result}}).encode()
else:
    body = json.dumps({"results": [{"version": "7.0.0", "integration": False}], "pad": " " * size}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = 1 << 20
            try:
                for at in range(0, len(body), piece):
                    part = body[at:at + piece]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass  # a refused answer is not read to its end
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
