"""Runs VUER.COM in DOSBox, headless, with the keys of a scenario, and reads
back the screens that KEYFEED.COM saved.

Each run gets a scratch folder of its own: it becomes drive C:, holds the
scenario's files, KEYS.DAT (the key words KEYFEED hands out), and the
batch file that runs the program; DOSBox's own settings and its home folder
are generated there too, so nothing outside it is read or written."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

VUER_COM = os.environ.get("VUER_COM", "")
KEYFEED_COM = os.environ.get("KEYFEED_COM", "")
DOSBOX = os.environ.get("DOSBOX") or shutil.which("dosbox") or ""

# A run that takes longer than this has hung.
RUN_TIMEOUT = 60

# In the key list: take a snapshot of the screen here.
SNAP = 0xFFFF

ROWS = 25
COLUMNS = 80

# Scan codes of the keys the scenarios type (US keyboard). The viewer takes
# the character of a key that has one, and 128 plus the scan code of a key
# that has none.
_SCAN = {}
for _row, _first in (("1234567890", 0x02), ("qwertyuiop", 0x10), ("asdfghjkl", 0x1E), ("zxcvbnm", 0x2C)):
    for _i, _ch in enumerate(_row):
        _SCAN[_ch] = _first + _i
_SCAN.update({" ": 0x39, "\r": 0x1C, ".": 0x34, "\\": 0x2B, ":": 0x27, "*": 0x09, "?": 0x35, "/": 0x35})

# Keys without a character: the BIOS gives character 0 and the scan code.
SPECIAL = {
    "Home": 0x47, "Up": 0x48, "PgUp": 0x49, "Left": 0x4B, "Right": 0x4D,
    "End": 0x4F, "Down": 0x50, "PgDn": 0x51, "F1": 0x3B,
}


def special(name):
    """The BIOS key word of a key without a character."""
    return SPECIAL[name] << 8


def typed(text):
    """The BIOS key words that type the text."""
    words = []
    for ch in text:
        scan = _SCAN.get(ch.lower(), 0)
        words.append(scan << 8 | ord(ch))
    return words


def control(letter):
    """The key word of Ctrl and a letter."""
    return _SCAN[letter.lower()] << 8 | (ord(letter.upper()) - 64)


class Screen:
    """One snapshot: the 25 rows of text (code page 437), the attribute
    bytes, the BIOS cursor as (column, row) counted from 1, and the mode."""

    def __init__(self, data):
        if len(data) != ROWS * COLUMNS * 2 + 3:
            raise ValueError("a snapshot holds 4003 bytes, not %d" % len(data))
        self.characters = data[0:4000:2]
        self.attributes = data[1:4000:2]
        self.cursor = (data[4000] + 1, data[4001] + 1)
        self.mode = data[4002]

    def row(self, number):
        """Row number (from 1) as text, trailing blanks dropped."""
        start = (number - 1) * COLUMNS
        return self.characters[start:start + COLUMNS].decode("cp437").rstrip(" ")

    def rows(self):
        return [self.row(n) for n in range(1, ROWS + 1)]

    def cell(self, column, row):
        return self.characters[(row - 1) * COLUMNS + column - 1]

    def __str__(self):
        return "\n".join("%2d|%s" % (n, text) for n, text in enumerate(self.rows(), 1))


def skip_unless_dosbox(cls):
    missing = [name for name, path in (("VUER_COM", VUER_COM), ("KEYFEED_COM", KEYFEED_COM))
               if not path or not os.path.isfile(path)]
    if not DOSBOX:
        missing.append("dosbox")
    if missing and os.environ.get("VUER_REQUIRE_TEST_TOOLS"):
        # Every tool is required (as CI builds): what is missing fails the run.
        def fail(_):
            raise AssertionError("missing here, and every tool is required: " + ", ".join(missing))
        cls.setUpClass = classmethod(fail)
    elif missing:
        return unittest.skip("needs " + ", ".join(missing))(cls)
    return cls


def _configuration(drive, machine):
    return "\n".join([
        "[sdl]", "fullscreen=false", "output=surface",
        "[dosbox]", "machine=%s" % machine, "memsize=4",
        "[render]", "frameskip=10",
        "[cpu]", "core=auto", "cycles=max",
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false", "tandy=off", "disney=false",
        "[sblaster]", "sbtype=none",
        "[gus]", "gus=false",
        "[midi]", "mpu401=none", "mididevice=none",
        "[joystick]", "joysticktype=none",
        "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
        "[dos]", "xms=false", "ems=false", "umb=false",
        "[autoexec]",
        "mount c \"%s\"" % drive,
        "c:",
        "call RUN.BAT",
        "exit",
        "",
    ])


def run_dos(command, keys=(), files=None, machine="svga_s3", mode=None):
    """Runs the command line (VUER.COM and its arguments) on a cleared
    screen (in video mode mode, when given) with the keys, and returns the snapshots in the order taken: one
    at each SNAP, and one when the keys are used up and a key is asked for,
    whether by the program or, after it ended, by the batch file."""
    scratch = tempfile.mkdtemp(prefix="vuer-dosbox-")
    try:
        drive = os.path.join(scratch, "c")
        home = os.path.join(scratch, "home")
        os.makedirs(drive)
        os.makedirs(home)
        shutil.copy(VUER_COM, os.path.join(drive, "VUER.COM"))
        shutil.copy(KEYFEED_COM, os.path.join(drive, "KEYFEED.COM"))
        for name, content in (files or {}).items():
            path = os.path.join(drive, *name.split("/"))
            if content is None:
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        with open(os.path.join(drive, "KEYS.DAT"), "wb") as f:
            f.write(b"".join(struct.pack("<H", k) for k in keys))
        batch = ["@echo off", "cls"]
        if mode is not None:
            batch.append("KEYFEED /M%d" % mode)
        batch += ["KEYFEED", command, "KEYFEED /ASK", ""]
        with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
            f.write("\r\n".join(batch).encode("ascii"))
        conf = os.path.join(scratch, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(_configuration(drive, machine))
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([DOSBOX, "-conf", conf, "-noconsole", "-exit"], cwd=scratch, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT, check=False)
        screens = []
        for digit in range(10):
            path = os.path.join(drive, "SCREEN%d.DAT" % digit)
            if not os.path.exists(path):
                break
            with open(path, "rb") as f:
                screens.append(Screen(f.read()))
        return screens
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
