#!/usr/bin/env python3
# Three figures of the web remote under abuse, measured against a running
# qz7rack over loopback (nothing leaves 127.0.0.0/8):
#   login   wrong tokens checked per second at POST /login, one client
#   slow    the page's load time while 200 unfinished heads from 127.0.0.2 wait
#   pings   the server's resident memory while a client that never reads
#           sends WebSocket pings for 12 s, and 2 s after it left
# Usage: web_stress.py QZ7RACK [login|slow|pings]...   (default: all three)
import os, socket, struct, subprocess, sys, tempfile, time

def start(rack, tmp):
    token = os.path.join(tmp, "token")
    with open(token, "w") as f:
        f.write("stress-token-of-24-chars\n")
    os.chmod(token, 0o600)
    err = open(os.path.join(tmp, "err"), "w+")
    p = subprocess.Popen([rack, "--deck", "a=127.0.124.1", "--no-log", "--http", "0",
                          "--http-token-file", token], stderr=err)
    for _ in range(100):
        time.sleep(0.05)
        err.seek(0)
        for line in err.read().splitlines():
            if "web remote on http://" in line:
                return p, int(line.rsplit(":", 1)[1].strip("/"))
    p.kill()
    sys.exit("qz7rack did not start")

def request(port, raw, source="127.0.0.1", timeout=5.0):
    s = socket.socket()
    s.settimeout(timeout)
    s.bind((source, 0))
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(raw)
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        return int(data[9:12] or 0)
    except OSError:
        return 0
    finally:
        s.close()

def login(port):
    body = b'{"token":"wrong-guess-of-20-chars"}'
    raw = (b"POST /login HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
           b"Content-Length: %d\r\n\r\n%s" % (port, len(body), body))
    counts = {}
    end = time.monotonic() + 3
    while time.monotonic() < end:
        status = request(port, raw)
        counts[status] = counts.get(status, 0) + 1
    print("login: %.0f wrong tokens checked per second (401), %.0f refused per second (429)"
          % (counts.get(401, 0) / 3, counts.get(429, 0) / 3))

def slow(port):
    held = []
    for _ in range(200):
        s = socket.socket()
        s.bind(("127.0.0.2", 0))
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        held.append(s)
    time.sleep(0.3)
    for s in held:
        try:
            s.send(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port)
        except OSError:
            pass
    time.sleep(0.3)
    times = []
    for _ in range(5):
        t = time.monotonic()
        status = 0
        while status != 200 and time.monotonic() - t < 15:
            status = request(port, b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port)
        times.append((time.monotonic() - t) * 1000 if status == 200 else float("inf"))
    print("slow: the page from 127.0.0.1 in %.1f ms at most (of 5) while 200 heads from 127.0.0.2 wait"
          % max(times))
    for s in held:
        s.close()

def rss(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0

def pings(port, pid):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
              b"Authorization: Bearer stress-token-of-24-chars\r\n\r\n" % port)
    time.sleep(0.3)
    s.settimeout(0.1)
    frame = b"\x89\xfd\0\0\0\0" + b"p" * 125
    burst = frame * 2000
    base = most = rss(pid)
    sent, dropped = 0, False
    start = time.monotonic()
    end = start + 12
    while time.monotonic() < end:
        try:
            sent += s.send(burst)
        except socket.timeout:
            pass
        except OSError:
            dropped = True
            break
        most = max(most, rss(pid))
    took = time.monotonic() - start
    s.close()
    time.sleep(2)
    print("pings: %s after %.1f MB of pings in %.1f s; server memory %.1f MB before, %.1f MB at most, %.1f MB 2 s after"
          % ("dropped" if dropped else "not dropped", sent / 1e6, took, base / 1e6, most / 1e6, rss(pid) / 1e6))

def main():
    rack = sys.argv[1]
    what = sys.argv[2:] or ["login", "slow", "pings"]
    with tempfile.TemporaryDirectory() as tmp:
        p, port = start(rack, tmp)
        try:
            for w in what:
                if w == "login":
                    login(port)
                elif w == "slow":
                    slow(port)
                elif w == "pings":
                    pings(port, p.pid)
        finally:
            p.terminate()
            p.wait()

main()
