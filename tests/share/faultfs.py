#!/usr/bin/python3
# A pass-through file system whose calls can be made to hang or fail on
# command, standing in for a school server's shared folder in the tests.
#
#   faultfs.py BACKING MOUNTPOINT CONTROL [--log FILE]
#
# Mounts the folder BACKING on MOUNTPOINT and serves it until it is unmounted
# or gets SIGTERM/SIGINT. Every call first reads the plain-text file CONTROL
# (outside the mount), whose first word picks the mode:
#   ok            every call passes through to BACKING
#   hang          every call blocks until the mode changes
#   hang-fsync    fsync and flush (and so close) block until the mode changes
#   fail ERRNO    every call fails with ERRNO (EIO, ENOTCONN, ESTALE, ...)
# A missing or empty CONTROL means ok. The kernel caches neither names, nor
# attributes, nor file contents, so that every call of a program reaches here.
#
# Calls run on threads of their own: a hanging call blocks neither the others
# nor the control file. On SIGTERM or SIGINT the hanging calls end with
# ENOTCONN, the mount is detached and the process ends. With --log, every call
# that blocked or failed is written to FILE with its duration.
#
# Needs Debian's python3-fusepy (libfuse2) and fuse3 (fusermount3).

import argparse
import errno
import os
import signal
import subprocess
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

BLOCKING_IN_HANG_FSYNC = {"fsync", "flush", "fsyncdir"}


def read_mode(control):
    """The mode named by the control file: ("ok"|"hang"|"hang-fsync"|"fail", errno)."""
    try:
        with open(control, encoding="ascii") as f:
            words = f.read().split()
    except OSError:
        return ("ok", 0)
    if not words or words[0] == "ok":
        return ("ok", 0)
    if words[0] in ("hang", "hang-fsync"):
        return (words[0], 0)
    if words[0] == "fail" and len(words) > 1 and isinstance(getattr(errno, words[1], None), int):
        return ("fail", getattr(errno, words[1]))
    # A mode this file system does not know is a mistake of the test: fail
    # loudly rather than pass through.
    return ("fail", errno.EPROTO)


class FaultFs(Operations):
    use_ns = True

    def __init__(self, backing, control, log, stopping):
        self.root = os.path.realpath(backing)
        self.control = control
        self.log = log
        self.log_lock = threading.Lock()
        self.stopping = stopping

    def __call__(self, op, *args):
        started = time.monotonic()
        blocked = self._wait_while_hanging(op)
        mode, code = read_mode(self.control)
        if self.stopping.is_set():
            code = errno.ENOTCONN
        elif mode != "fail":
            code = 0
        if blocked or code:
            self._note(op, args[0] if args else "", time.monotonic() - started, code)
        if code:
            raise FuseOSError(code)
        return super().__call__(op, *args)

    def _wait_while_hanging(self, op):
        blocked = False
        while not self.stopping.is_set():
            mode, _ = read_mode(self.control)
            if not (mode == "hang" or (mode == "hang-fsync" and op in BLOCKING_IN_HANG_FSYNC)):
                break
            blocked = True
            self.stopping.wait(0.05)
        return blocked

    def _note(self, op, path, seconds, code):
        if not self.log:
            return
        outcome = errno.errorcode.get(code, str(code)) if code else "ok"
        line = "%.3f %s %s %.3f s %s\n" % (time.time(), op, path, seconds, outcome)
        with self.log_lock, open(self.log, "a", encoding="utf-8") as f:
            f.write(line)

    def _full(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    # --- pass-through --------------------------------------------------------

    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._full(path), uid, gid)

    def create(self, path, mode, fi=None):
        return os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def open(self, path, flags):
        return os.open(self._full(path), flags)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            os.ftruncate(fh, length)
        else:
            os.truncate(self._full(path), length)

    def flush(self, path, fh):
        # A close of a duplicate of fh must not close fh itself.
        os.close(os.dup(fh))

    def fsync(self, path, datasync, fh):
        if datasync:
            os.fdatasync(fh)
        else:
            os.fsync(fh)

    def fsyncdir(self, path, datasync, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def getattr(self, path, fh=None):
        st = os.lstat(self._full(path))
        names = ("st_atime_ns", "st_ctime_ns", "st_mtime_ns", "st_gid", "st_mode", "st_nlink",
                 "st_size", "st_uid")
        attrs = {name.replace("_ns", ""): getattr(st, name) for name in names}
        return attrs

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._full(path))

    def readlink(self, path):
        return os.readlink(self._full(path))

    def mkdir(self, path, mode):
        os.mkdir(self._full(path), mode)

    def mknod(self, path, mode, dev):
        os.mknod(self._full(path), mode, dev)

    def rmdir(self, path):
        os.rmdir(self._full(path))

    def unlink(self, path):
        os.unlink(self._full(path))

    def rename(self, old, new):
        os.rename(self._full(old), self._full(new))

    def link(self, target, source):
        os.link(self._full(source), self._full(target))

    def symlink(self, target, source):
        os.symlink(source, self._full(target))

    def utimens(self, path, times=None):
        if times is None:
            os.utime(self._full(path))
        else:
            os.utime(self._full(path), ns=times)

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        names = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                 "f_flag", "f_frsize", "f_namemax")
        return {name: getattr(st, name) for name in names}


def detach(mountpoint):
    """Lazily unmounts mountpoint; a mount already gone is no error."""
    for command in (["fusermount3", "-u", "-z", mountpoint], ["umount", "-l", mountpoint]):
        try:
            if subprocess.run(command, stderr=subprocess.DEVNULL).returncode == 0:
                return
        except FileNotFoundError:
            pass


def main():
    parser = argparse.ArgumentParser(description="a pass-through file system with faults on command")
    parser.add_argument("backing")
    parser.add_argument("mountpoint")
    parser.add_argument("control")
    parser.add_argument("--log")
    args = parser.parse_args()

    stopping = threading.Event()
    # The handlers are set before the mount so that libfuse keeps them: they
    # run on the main thread, which only waits, never inside a hanging call.
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    signal.signal(signal.SIGINT, lambda *_: stopping.set())
    fs = FaultFs(args.backing, os.path.abspath(args.control), args.log, stopping)

    def serve():
        try:
            FUSE(fs, args.mountpoint, foreground=True, nothreads=False, direct_io=True,
                 attr_timeout=0, entry_timeout=0, negative_timeout=0, nonempty=True,
                 fsname="faultfs")
        finally:
            stopping.set()

    server = threading.Thread(target=serve, daemon=True)
    server.start()
    while not stopping.wait(0.2):
        pass
    if server.is_alive():
        detach(args.mountpoint)
        server.join(2)
    # Threads still inside libfuse (a program keeps the detached mount alive)
    # must not hold the process: the kernel ends the connection with it.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
