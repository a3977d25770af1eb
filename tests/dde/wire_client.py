#!/usr/bin/env python3
"""A DDE client written from the wire contract alone, against the test peer.

Usage: wire_client.py PATH_OF_DDE_PEER

Starts the peer with a service WIRE offering topic Commands in a private
rendezvous directory, then speaks the contract over a plain Unix socket:
a refused topic, a connect, executes that are acknowledged with their bytes
unchanged, malformed frames that close the connection, and a close that the
peer sees. Exit code 0 when everything holds.
"""

import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile

CONNECT, CONNECTED, REFUSED = 0x01, 0x02, 0x03
EXECUTE, ACK, BUSY, NACK = 0x10, 0x11, 0x12, 0x13
TIMEOUT_S = 10


def frame(kind, payload=b""):
    return struct.pack(">I", len(payload) + 1) + bytes([kind]) + payload


def receive_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError("connection closed")
        data += chunk
    return data


def receive_frame(conn):
    (length,) = struct.unpack(">I", receive_exactly(conn, 4))
    body = receive_exactly(conn, length)
    return body[0], body[1:]


def closed_by_server(conn):
    try:
        return conn.recv(1) == b""
    except ConnectionResetError:
        return True


class Peer:
    def __init__(self, program, directory):
        env = dict(os.environ, DALU_DDE_DIR=directory)
        self.process = subprocess.Popen(
            [program, "--stdin"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True, bufsize=1)

    def run(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.wait_for("")

    def wait_for(self, prefix):
        # The peer answers every command and reports every event on a line.
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise EOFError("peer ended")
            line = line.rstrip("\n")
            if line.startswith(prefix) and (prefix or line.startswith(("ok", "error"))):
                return line

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(TIMEOUT_S)


def connect(directory, topic):
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    conn.settimeout(TIMEOUT_S)
    conn.connect(os.path.join(directory, "WIRE"))
    conn.sendall(frame(CONNECT, topic))
    return conn


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok:", what)


def escaped(data):
    out = ""
    for byte in data:
        if byte == 0x0D:
            out += "\\r"
        elif byte == 0x0A:
            out += "\\n"
        elif byte == 0x5C:
            out += "\\\\"
        elif byte < 0x20 or byte >= 0x7F:
            out += "\\x%02X" % byte
        else:
            out += chr(byte)
    return out


def main():
    directory = tempfile.mkdtemp(prefix="dalu-wire-")
    peer = Peer(sys.argv[1], directory)
    try:
        check(peer.run("register wire") == "ok registered WIRE", "service registered")
        check(peer.run("topic Commands") == "ok topic Commands", "topic offered")

        with connect(directory, b"NoSuchTopic") as conn:
            check(receive_frame(conn) == (REFUSED, b""), "missing topic refused")
            check(closed_by_server(conn), "refused connection closed")

        conn = connect(directory, b"commands")
        check(receive_frame(conn)[0] == CONNECTED, "topic matched without regard to case")
        opened = peer.wait_for("open Commands ")
        conversation = opened.split()[2]
        for text in (b"10\r\n00\r\n\r\n00002A\r\n8000\r\n", b"CORDALU\rCLIENTPORT", b"\xe4\xff\\"):
            conn.sendall(frame(EXECUTE, text))
            check(receive_frame(conn)[0] == ACK, "execute acknowledged: %r" % text)
            report = peer.wait_for("execute Commands ")
            check(report == "execute Commands %s %s" % (conversation, escaped(text)), "bytes unchanged")

        for what, bad in (("length 0", struct.pack(">I", 0)),
                          ("length beyond 1 MiB", struct.pack(">I", 1024 * 1024 + 1) + b"\x10"),
                          ("unknown type", frame(0x55)),
                          ("execute before connect", frame(EXECUTE, b"x"))):
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as broken:
                broken.settimeout(TIMEOUT_S)
                broken.connect(os.path.join(directory, "WIRE"))
                broken.sendall(bad)
                check(closed_by_server(broken), "malformed frame closes the connection: " + what)

        conn.sendall(frame(EXECUTE, b"after the broken ones"))
        check(receive_frame(conn)[0] == ACK, "service still serves")
        peer.wait_for("execute Commands ")
        conn.close()
        check(peer.wait_for("close Commands ") == "close Commands " + conversation, "close reaches the server")
        check(peer.run("quit") == "ok quit", "peer ends")
    finally:
        peer.stop()
        shutil.rmtree(directory, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
