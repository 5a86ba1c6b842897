#!/usr/bin/env python3
"""Starts the program in each way its start can fail and checks it ends with status 1 and one
line on standard error saying which platform or driver call failed and why, never with Qt's
abort (status 134); and that the off-screen platform chosen by the user starts.

    StartUpFailures.py PROGRAM WORKDIR
"""
import glob
import os
import shutil
import socket
import subprocess
import sys
import threading
import time

failures = []


def base_env(work):
    env = {k: v for k, v in os.environ.items()
           if k not in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                        "XDG_SESSION_TYPE", "QT_QPA_EGLFS_INTEGRATION", "QT_QPA_FB_DRM")}
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
    return env


def expect_one_line(what, program, work, args, extra_env, *texts):
    env = dict(base_env(work), **extra_env)
    done = subprocess.run([program, "--disk", os.path.join(work, "disk")] + args, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, timeout=60)
    lines = done.stderr.splitlines()
    problems = []
    if done.returncode != 1:
        problems.append("status %d, not 1" % done.returncode)
    if len(lines) != 1:
        problems.append("%d lines on standard error, not 1" % len(lines))
    for text in texts:
        if text not in done.stderr:
            problems.append("no \"%s\"" % text)
    if problems:
        failures.append("%s: %s\n%s" % (what, "; ".join(problems), done.stderr))
    else:
        print("StartUpFailures: %s: %s" % (what, lines[0]))


def free_x_display():
    """An X display number nothing listens on, neither as a file nor an abstract socket."""
    for n in range(70, 200):
        if os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        with socket.socket(socket.AF_UNIX) as s:
            try:
                s.bind("\0/tmp/.X11-unix/X%d" % n)
                return n
            except OSError:
                continue
    raise SystemExit("StartUpFailures: no free X display number")


def refusing_x_server():
    """A listener on an abstract X socket that hangs up on every client, as a server that
    refuses the connection would; the program's own check sees a display answering, so only
    the toolkit finds out, and must not abort."""
    for n in range(200, 300):
        s = socket.socket(socket.AF_UNIX)
        try:
            s.bind("\0/tmp/.X11-unix/X%d" % n)
        except OSError:
            s.close()
            continue
        s.listen(8)

        def serve():
            while True:
                try:
                    client, _ = s.accept()
                except OSError:
                    return
                client.close()
        threading.Thread(target=serve, daemon=True).start()
        return n, s
    raise SystemExit("StartUpFailures: no free X display number")


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: StartUpFailures.py PROGRAM WORKDIR")
    program, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "runtime"), mode=0o700)

    expect_one_line("linuxfb without its frame buffer", program, work,
                    ["-platform", "linuxfb:fb=" + os.path.join(work, "fb9")], {},
                    'the Qt platform "linuxfb:fb=', "frame buffer device", "fb9")
    if not os.path.exists("/dev/fb0") and not os.path.exists("/dev/graphics/fb0"):
        expect_one_line("linuxfb on a machine without frame buffer", program, work,
                        ["-platform", "linuxfb"], {}, "no frame buffer device")
    if not glob.glob("/dev/dri/card*"):
        expect_one_line("eglfs without DRM", program, work, ["-platform", "eglfs"], {},
                        'the Qt platform "eglfs"', "no DRM device")
    stale = free_x_display()
    expect_one_line("a stale DISPLAY", program, work, [], {"DISPLAY": ":%d" % stale},
                    "no display can be reached", "X display :%d does not answer" % stale,
                    "--screenshot")
    expect_one_line("xcb chosen with a stale DISPLAY", program, work, ["-platform", "xcb"],
                    {"DISPLAY": ":%d" % stale}, 'the Qt platform "xcb"', "does not answer")
    expect_one_line("WAYLAND_DISPLAY with no server", program, work, [],
                    {"WAYLAND_DISPLAY": "wayland-77"}, "no display can be reached", "wayland")
    expect_one_line("wayland chosen with no server", program, work, ["-platform", "wayland"],
                    {"WAYLAND_DISPLAY": "wayland-77"}, 'the Qt platform "wayland"')
    expect_one_line("a platform with no plug-in", program, work, ["-platform", "nosuch"], {},
                    'the Qt platform "nosuch"', "no such platform plug-in", "offscreen")
    refusing, listener = refusing_x_server()
    expect_one_line("an X server that hangs up", program, work, [],
                    {"DISPLAY": ":%d" % refusing}, "no display can be reached",
                    "could not connect to display :%d" % refusing)
    listener.close()

    # A driver whose scan fails: the simulator refuses its controller file at the first call.
    broken = os.path.join(work, "broken.json")
    with open(broken, "w") as f:
        f.write("{")
    env = dict(base_env(work), QT_QPA_PLATFORM="offscreen", KV4MX_SIM_CONFIG=broken)
    done = subprocess.run([program, "--disk", os.path.join(work, "disk")], env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, timeout=60)
    ours = [l for l in done.stderr.splitlines() if l.startswith("kv4mx-pavo:")]
    if done.returncode != 1 or ours != [
            "kv4mx-pavo: kv4mx_scan() failed with -324 (ERROR_CONFIG_IS_NEEDED)"]:
        failures.append("a failing kv4mx_scan: status %d\n%s" % (done.returncode, done.stderr))

    # Off-screen, chosen by the user, starts and keeps running with the start window.
    server = subprocess.Popen([program, "--disk", os.path.join(work, "disk"),
                               "-platform", "offscreen"], env=base_env(work),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    time.sleep(3)
    ended = server.poll()
    server.terminate()
    _, err = server.communicate(timeout=30)
    if ended is not None:
        failures.append("-platform offscreen ended with status %d:\n%s" % (ended, err))

    if failures:
        for f in failures:
            print("StartUpFailures: " + f, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
