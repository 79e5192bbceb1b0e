#!/usr/bin/env python3
"""Packs files into a zip archive that depends on nothing but their names,
their bytes, whether each is executable and the time given: the same
sources give the same archive on every build, in any time zone.

    PackZip.py OUTPUT EPOCH FOLDER NAME...
    PackZip.py OUTPUT EPOCH FOLDER --files-from LIST

Each NAME (or each line of LIST) is a path relative to FOLDER, stored under
that path in the order given. Every entry gets EPOCH (seconds since 1970 in
UTC, not earlier than 1980, the first time a zip entry can hold) as its
time, a mode of 644 or 755 and no extra fields: no owner, no time of last
access or change, which the archive tools of the build machine would
otherwise record from the file system.
"""

import os
import stat
import sys
import time
import zipfile

EARLIEST = 315532800  # 1980-01-01 00:00 UTC


def pack(output, epoch, folder, names):
    when = time.gmtime(max(epoch, EARLIEST))[:6]
    partial = output + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as source:
                data = source.read()
            executable = os.stat(path).st_mode & stat.S_IXUSR
            entry = zipfile.ZipInfo(name, date_time=when)
            entry.create_system = 3  # Unix: the mode below is a Unix mode
            entry.external_attr = (stat.S_IFREG | (0o755 if executable else 0o644)) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data)
    os.replace(partial, output)


def main(arguments):
    if len(arguments) < 4:
        sys.exit(__doc__)
    output, epoch, folder, names = arguments[0], arguments[1], arguments[2], arguments[3:]
    if not epoch.isdigit():
        sys.exit("PackZip.py: the time %r is not a count of seconds" % epoch)
    if names[0] == "--files-from":
        if len(names) != 2:
            sys.exit(__doc__)
        with open(names[1], encoding="utf-8") as listed:
            names = [line.rstrip("\n") for line in listed if line.strip()]
    pack(output, int(epoch), folder, names)


if __name__ == "__main__":
    main(sys.argv[1:])
