"""An HTTP proxy on 127.0.0.1 that spoils requests and replies on the way to a server, as a bad
network does. Standard library only; every choice comes from one seeded generator, so a run can
be replayed with its seed (the timing of the client still varies).

Each request of a client connection is read whole (headers and Content-Length body) and then:
    pass        sent on, its reply sent back
    cut-request the client's connection is closed once the request is read: the server never
                sees it
    cut-reply   the server answers, the client's connection is closed before any of the reply
    truncated   the server answers, the client gets the headers and part of the body, then the
                connection closes
    delay       the reply is held back for up to half a second, then sent whole
"""
import random
import socket
import socketserver
import threading
import time

KINDS = ("cut-request", "cut-reply", "truncated", "delay")


def read_message(sock):
    """One HTTP message (request or reply) with a Content-Length body; None at a closed connection."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = sock.recv(max(65536, length - len(rest)))
        if not chunk:
            return None
        rest += chunk
    return head + b"\r\n\r\n", rest[:length]


class FaultProxy:
    def __init__(self, upstream_port, seed, rate):
        self.upstream_port = upstream_port
        self.random = random.Random(seed)
        self.rate = rate
        self.lock = threading.Lock()
        self.counts = {kind: 0 for kind in ("pass",) + KINDS}
        proxy = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                proxy.serve(self.request)

        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()

    def choose(self):
        with self.lock:
            kind = self.random.choice(KINDS) if self.random.random() < self.rate else "pass"
            self.counts[kind] += 1
            return kind, self.random.random()

    def serve(self, client):
        try:
            while True:
                request = read_message(client)
                if request is None:
                    return
                head, body = request
                kind, fraction = self.choose()
                if kind == "cut-request":
                    return  # what was read is dropped with the connection
                with socket.create_connection(("127.0.0.1", self.upstream_port), timeout=60) as upstream:
                    upstream.sendall(head + body)
                    reply = read_message(upstream)
                if reply is None or kind == "cut-reply":
                    return
                reply_head, reply_body = reply
                if kind == "truncated":
                    client.sendall(reply_head + reply_body[:int(len(reply_body) * fraction)])
                    return
                if kind == "delay":
                    time.sleep(0.5 * fraction)
                client.sendall(reply_head + reply_body)
        except OSError:
            return
        finally:
            try:
                client.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            client.close()
