#!/usr/bin/env python3
"""Serves the start window over Qt's VNC platform on a free local port, takes a picture of it
with vncsnapshot, and checks it is the start window: the size of the window in the picture and
its pixels against the start window rendered off-screen. Runs in a network namespace of its
own when it can, so the server is reachable on loopback only; bounded in time.

    VncStartWindow.py PROGRAM WORKDIR
"""
import os
import shutil
import socket
import subprocess
import sys
import time
import zlib

DEADLINE_S = 90
INSIDE = "--inside-namespace"


def fail(message):
    print("VncStartWindow: " + message, file=sys.stderr)
    sys.exit(1)


def read_png(path):
    """RGB rows of an 8-bit, non-interlaced RGB or RGBA PNG (what Qt writes)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                fail("unexpected PNG kind in " + path)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
    return width, height, rows


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("unexpected picture kind from djpeg")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def window_box(rows, width, height):
    """The bounding box of the rows and columns that are mostly not the screen's black
    background, for a window of about `width` x `height` (a stray line is not one)."""
    lit = [[sum(p) > 60 for p in row] for row in rows]
    ys = [y for y, row in enumerate(lit) if sum(row) >= width // 2]
    if not ys:
        return None
    # The longest band of such rows: the window, not a line drawn elsewhere on the screen.
    runs, start = [], ys[0]
    for a, b in zip(ys, ys[1:] + [None]):
        if b != a + 1:
            runs.append((start, a))
            start = b
    top, bottom = max(runs, key=lambda r: r[1] - r[0])
    ys = list(range(top, bottom + 1))
    xs = [x for x in range(len(rows[0])) if sum(lit[y][x] for y in ys) >= height // 2]
    if not xs:
        return None
    return xs[0], ys[0], xs[-1] - xs[0] + 1, ys[-1] - ys[0] + 1


def free_display():
    """A VNC display number whose port (5900 + n) nobody listens on."""
    for display in range(40, 100):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", 5900 + display))
                return display
            except OSError:
                continue
    fail("no free VNC port in 5940..5999")


def run(program, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"))
    # Leaks are errors here as in every test, also when run by hand: the suppressions of the
    # third-party libraries come along, and leak detection stays on whatever was set.
    tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
    env["ASAN_OPTIONS"] = ":".join(
        o for o in (env.get("ASAN_OPTIONS", "abort_on_error=1"), "detect_leaks=1") if o)
    env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0"
                   % os.path.normpath(os.path.join(tools, "lsan-suppressions.txt")))
    disk = os.path.join(work, "disk")

    # The start window as the program renders it off-screen.
    shots = os.path.join(work, "reference")
    subprocess.run([program, "--disk", disk, "--screenshot", shots],
                   env=dict(env, QT_QPA_PLATFORM="offscreen"), check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ref_w, ref_h, ref = read_png(os.path.join(shots, "start.png"))

    display = free_display()
    server_env = {k: v for k, v in env.items() if k != "QT_QPA_PLATFORM"}
    log = open(os.path.join(work, "server.log"), "w")
    server = subprocess.Popen([program, "-platform", "vnc:size=800x600:port=%d" % (5900 + display),
                               "--disk", disk], env=server_env, stdout=log, stderr=log)
    try:
        deadline = time.monotonic() + DEADLINE_S
        picture = os.path.join(work, "vnc.jpg")
        box = None
        while time.monotonic() < deadline:
            if server.poll() is not None:
                fail("the program ended on the vnc platform: " + open(log.name).read())
            if os.path.exists(picture):
                os.remove(picture)
            try:
                subprocess.run(["vncsnapshot", "-quiet", "-quality", "100", "-nojpeg",
                                "127.0.0.1:%d" % display, picture],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=15)
            except subprocess.TimeoutExpired:
                pass
            if os.path.exists(picture):
                ppm = picture + ".ppm"
                with open(ppm, "wb") as out:
                    subprocess.run(["djpeg", "-pnm", picture], stdout=out, check=True)
                width, height, rows = read_ppm(ppm)
                box = window_box(rows, ref_w, ref_h)
                if box and abs(box[2] - ref_w) <= 2 and abs(box[3] - ref_h) <= 2:
                    break
            time.sleep(0.5)
        if not box:
            fail("no picture of a window came over VNC in %d s" % DEADLINE_S)
        x0, y0, w, h = box
        if abs(w - ref_w) > 2 or abs(h - ref_h) > 2:
            fail("the window served is %dx%d, the start window is %dx%d" % (w, h, ref_w, ref_h))
        # A grid of pixels across the window, against the off-screen rendering (JPEG is lossy).
        # Qt's VNC server and vncsnapshot disagree on the order of red and blue, whatever the
        # encoding: either order counts, but the same one for every pixel.
        near, total = 0, 0
        for order in ((0, 1, 2), (2, 1, 0)):
            matches, total = 0, 0
            for gy in range(1, 20):
                for gx in range(1, 20):
                    x, y = gx * (ref_w - 1) // 20, gy * (ref_h - 1) // 20
                    a, b = ref[y][x], rows[y0 + y][x0 + x]
                    total += 1
                    matches += all(abs(a[i] - b[j]) <= 48 for i, j in zip(range(3), order))
            near = max(near, matches)
        if near < total * 9 // 10:
            fail("only %d of %d pixels match the start window" % (near, total))
        where = "in a network namespace of its own" if INSIDE in sys.argv else "on this machine"
        print("VncStartWindow: a %dx%d start window over VNC (%s), %d of %d pixels as "
              "rendered off-screen" % (w, h, where, near, total))
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def main():
    args = [a for a in sys.argv[1:] if a != INSIDE]
    if len(args) != 2:
        fail("usage: VncStartWindow.py PROGRAM WORKDIR")
    program, work = os.path.abspath(args[0]), os.path.abspath(args[1])
    # A network namespace with only its own loopback, when this machine lets us make one.
    if INSIDE not in sys.argv and shutil.which("unshare") and shutil.which("ip"):
        probe = subprocess.run(["unshare", "--net", "true"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            os.execvp("unshare", ["unshare", "--net", "--", sys.executable, __file__, INSIDE,
                                  program, work])
    if INSIDE in sys.argv:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    run(program, work)


if __name__ == "__main__":
    main()
