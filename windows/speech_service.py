#!/usr/bin/env python3
"""A stand-in for the online speech service on this computer, for the Windows smoke check: it
answers batchexecute requests as the service does, with real MP3 speech made here by espeak-ng
and LAME. Prints the port it listens on, then serves until it is stopped."""
import base64
import json
import subprocess
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def speak(text, language):
    wave = subprocess.run(["espeak-ng", "-v", language, "--stdout", text],
                          check=True, capture_output=True).stdout
    return subprocess.run(["lame", "--quiet", "-", "-"], input=wave,
                          check=True, capture_output=True).stdout


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        request = json.loads(urllib.parse.parse_qs(body)["f.req"][0])
        text, language = json.loads(request[0][0][1])[:2]
        audio = base64.b64encode(speak(text, language)).decode()
        chunk = json.dumps([["wrb.fr", "jQ1olc", json.dumps([audio]), None, None, None,
                             "generic"]])
        answer = (")]}'\n\n%d\n%s\n" % (len(chunk), chunk)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *arguments):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
sys.stdout.close()
server.serve_forever()
