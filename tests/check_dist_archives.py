#!/usr/bin/env python3
"""What the release archives store beyond their files, which must not depend
on who packed them, when, or where: times, owners, modes and entry order.
Usage: check_dist_archives.py ARCHIVE.tar.gz ARCHIVE.zip"""
import struct
import sys
import tarfile
import time
import zipfile

failures = 0


def check(what, ok):
    global failures
    print(("ok: " if ok else "FAILED: ") + what, file=sys.stdout if ok else sys.stderr)
    failures += not ok


def check_tar(path):
    with open(path, "rb") as f:
        head = f.read(10)
    flags, mtime = head[3], struct.unpack("<I", head[4:8])[0]
    check("gzip header: no name, no time", flags & 0x08 == 0 and mtime == 0)
    with tarfile.open(path, "r:gz") as t:
        members = t.getmembers()
    names = [m.name for m in members]
    check("tar entries sorted", names == sorted(names))
    check("tar owners 0/0, no names",
          all(m.uid == 0 and m.gid == 0 and m.uname == "" and m.gname == "" for m in members))
    check("tar times all one", len({m.mtime for m in members}) == 1)
    check("tar modes 755 for folders and the program, 644 for files",
          all(m.mode == (0o755 if m.isdir() or m.name.endswith("/bin/packwright") else 0o644)
              for m in members))
    return members[0].mtime


def check_zip(path, epoch):
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
    names = [i.filename for i in infos]
    check("zip entries sorted", names == sorted(names))
    check("zip entries carry no extra fields (owners, Unix times)",
          all(i.extra == b"" for i in infos))
    # DOS times are local times; the packer writes them in UTC.
    expected = time.gmtime(epoch)[:6]
    check("zip times are the tar's, in UTC", all(i.date_time == expected for i in infos))
    check("zip modes 755 for programs, 644 for files",
          all((i.external_attr >> 16) & 0o777 == (0o755 if i.filename.endswith(".exe") else 0o644)
              for i in infos))


epoch = check_tar(sys.argv[1])
check_zip(sys.argv[2], epoch)
sys.exit(1 if failures else 0)
