"""The programs against hostile files and situations in a real terminal:
binary and degenerate files, names that are not regular files or are too long
or full of control characters, files that change while viewed, terminals too
small or resized, signals, and file bytes that a terminal would obey.

Whatever happens, the program must not crash or hang, must write nothing, and
must give the terminal back as it was."""

import os
import pty
import select
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import PROMPT, TmuxProgram, require_program, skip_unless_tmux  # noqa: E402

IBM = os.environ.get("VUER_IBM")
Z100 = os.environ.get("VUER_Z100")

# CP437 glyphs of the control codes, as the emulated PC shows them.
GLYPH = {0x1B: "\u2190", 0x01: "\u263a", 0x0E: "\u266b"}

# Bytes that a real terminal would obey: clear the screen, set the title,
# colours, the alternate screen, a full reset, a report of the cursor position
# (the answer would come back as keys), a device control string, and the
# same introducer as one 8-bit byte.
ESCAPES = [
    b"\x1b[2J\x1b[H",
    b"\x1b]0;evil title\x07",
    b"\x1b]2;evil title too\x1b\\",
    b"\x1b[31;42mred on green\x1b[0m",
    b"\x1b[?1049h",
    b"\x1bc",
    b"\x1b[6n",
    b"\x1bP+q544e\x1b\\",
    b"\x9b2J",
    b"\x1b[?25l\x1b[5;5r",
]


def escape_file_bytes():
    body = b"first line\r\n"
    for n, sequence in enumerate(ESCAPES, 1):
        body += b"seq %02d:" % n + sequence + b":end\r\n"
    return body + b"last line\r\n"


def snapshot(folder):
    """Every entry below folder with its type, size and modification time."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            seen[os.path.relpath(path, folder)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return seen


class Hostile:
    """Helpers shared by the programs' cases."""

    PROGRAM = None
    END_KEY = "End"
    HELP_KEY = "?"

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-hostile-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def start(self, *args, width=100, height=30, wait_for="Looking at: ", program=None):
        self.before = snapshot(self.folder)
        run = TmuxProgram(program or self.PROGRAM, args, cwd=self.folder, width=width,
                          height=height)
        self.addCleanup(run.close)
        run.start()
        if wait_for:
            run.wait_for_text(wait_for, timeout=10)
        return run

    def press(self, run, key, until, what=None, timeout=10):
        run.send_keys(key)
        return run.wait_until(until, timeout=timeout, what=what or key)

    def expect_clean_end(self, run, status=0, unchanged=True):
        """The program has ended (or ends now) with status, the terminal
        settings are as before, the shell still echoes and runs commands, and
        nothing in the folder was written."""
        self.assertEqual(run.wait_exit(timeout=10), status)
        self.assertEqual(run.stty_before(), run.stty_after())
        run.type_text("echo alive-$((6*7))")
        run.send_keys("Enter")
        run.wait_for_text("alive-42")
        if unchanged:
            self.assertEqual(snapshot(self.folder), self.before)

    def quit(self, run, unchanged=True):
        run.send_keys("q")
        self.expect_clean_end(run, 0, unchanged)

    def walk_everywhere(self, run, name):
        """A continuous scroll (stopped by a key, or refused at the end), then
        the end, the top, a page on, a line back, a shift each way and the
        help: the program answers every key and ends on its status line."""
        looking = "-- Looking at: " + name
        rows = self.press(run, "C-d", lambda r: "Select Scroll Speed" in r[24] or "Cannot Move" in r[24])
        if "Select Scroll Speed" in rows[24]:
            self.press(run, "1", lambda r: "Press Any Key to Stop Scroll" in r[24])
            self.press(run, "x", lambda r: r[24].startswith(looking), what="the scroll to stop")
        for key in [self.END_KEY, "Home", "Space", "Up", "Right", "Left", self.HELP_KEY]:
            run.send_keys(key)
        self.press(run, "x", lambda r: r[24].startswith(looking) and "Help" not in r[0],
                   what="the page after the help")
        return run.wait_stable()

    def raw_output_of_a_redraw(self, run):
        """The bytes the program sends the real terminal while it draws the
        page shifted and back, recorded by tmux as they arrive."""
        record = os.path.join(run.work, "output")
        run.tmux("pipe-pane", "-o", "-t", "e2e", "cat >> %s" % record)
        before = run.rows()
        self.press(run, "Right", lambda r: r != before, what="the shifted page")
        self.press(run, "Left", lambda r: r == before, what="the page again")
        run.wait_stable()
        run.tmux("pipe-pane", "-t", "e2e")
        with open(record, "rb") as f:
            return f.read()

    def expect_no_escape_from_the_file(self, raw):
        """None of the file's control sequences reached the real terminal."""
        self.assertGreater(len(raw), 200, "the redraw was recorded")
        for sequence in (b"\x1b]", b"\x1b[6n", b"\x1bc", b"\x1bP", b"\x1b[31;42m", b"\x1b[5;5r",
                         b"\x1b[2J\x1b[H:end", b"\x1b[?25l\x1b[5"):
            self.assertNotIn(sequence, raw)

    def expect_pane_untouched(self, run):
        """The real terminal obeyed nothing: its title, its colours and the
        text outside the emulated screen are as the shell left them."""
        title = run.tmux("display-message", "-p", "-t", "e2e", "#{pane_title}").stdout
        self.assertNotIn("evil", title)
        coloured = run.tmux("capture-pane", "-p", "-e", "-t", "e2e").stdout
        for attribute in ("\x1b[31m", "\x1b[42m", "\x1b[31;42m", "\x1b[41m", "\x1b[32m"):
            self.assertNotIn(attribute, coloured)
        alternate = run.tmux("display-message", "-p", "-t", "e2e", "#{alternate_on}").stdout.strip()
        self.assertIn(alternate, ("0", "1"))

    # Both programs: a key typed with Alt, which the terminal sends as ESC and
    # the key in one write, is one key, and none with a command.
    def test_alt_and_a_key_is_one_key_without_a_command(self):
        self.write("lines", b"".join(b"line %02d\n" % n for n in range(1, 61)))
        run = self.start("lines")
        page = run.wait_stable()
        record = os.path.join(run.work, "output")
        run.tmux("pipe-pane", "-o", "-t", "e2e", "cat >> %s" % record)

        def bells():
            try:
                with open(record, "rb") as f:
                    return f.read().count(b"\x07")
            except OSError:
                return 0
        for key in ("M-q", "M-Q", "M-Enter", "M-e", "M-BSpace"):
            with self.subTest(key=key):
                before = bells()
                # x has no command either: its bell comes after all that the
                # key before it did.
                run.send_keys(key, "x")
                deadline = time.monotonic() + 10
                while bells() < before + 2 and time.monotonic() < deadline:
                    time.sleep(0.02)
                self.assertFalse(run.exited(), "the program still runs")
                self.assertEqual(run.wait_stable(), page, "the page as it was")
                self.assertEqual(bells(), before + 2, "one bell for the key, one for x")
        self.quit(run)

    # Both programs: a terminating signal gives the terminal back.
    def test_terminating_signals_while_viewing(self):
        self.write("esc", escape_file_bytes())
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                run = self.start("esc")
                os.kill(run.wait_for_pid(), sig)
                self.expect_clean_end(run, 128 + sig)
                run.close()


@skip_unless_tmux
class HostileIbm(Hostile, unittest.TestCase):
    PROGRAM = IBM

    def test_binary_and_degenerate_files_are_shown_and_left_cleanly(self):
        with open("/bin/ls", "rb") as f:
            binary = f.read()
        cases = [
            ("binary", binary, None),
            ("nuls", b"\0" * 20000, None),
            ("crs", b"\r" * 20000, ""),          # one empty line: carriage returns are ignored
            ("lfs", b"\n" * 20000, ""),          # twenty thousand empty lines
            ("empty", b"", ""),
        ]
        for name, data, first_row in cases:
            with self.subTest(file=name):
                self.write(name, data)
                run = self.start(name)
                if first_row is not None:
                    self.assertEqual(run.row(1), first_row)
                rows = self.walk_everywhere(run, name)
                self.assertTrue(rows[24].endswith("% --"), rows[24])
                self.quit(run)
                run.close()

    def test_a_single_line_of_100_mib(self):
        size = 100 * 1024 * 1024
        with open(self.path("huge"), "wb") as f:
            f.write(b"start of the only line")
            f.seek(size - 4)
            f.write(b"end!")  # sparse between: NUL bytes, no line end
        run = self.start("huge")
        rows = run.rows()
        self.assertTrue(rows[0].startswith("start of the only line"), rows[0])
        self.assertEqual(rows[24], "-- Looking at: huge  100% --")
        run.send_keys("Down", "Up", self.END_KEY, "Home", "Right")
        rows = run.wait_until(lambda r: r[0].startswith(" the only line"), what="the shifted line",
                              timeout=30)
        self.quit(run)

    def test_names_that_are_not_readable_regular_files_are_refused(self):
        os.mkdir(self.path("folder"))
        os.mkfifo(self.path("fifo"))
        names = ["folder", "fifo", "/dev/zero", "/dev/null", "nonexistent"]
        run = self.start(*names, wait_for=None)
        self.expect_clean_end(run, status=1)  # no file opened
        rows = run.rows()
        at = rows.index("Cannot Open folder")
        self.assertEqual(rows[at:at + len(names)], ["Cannot Open " + n for n in names])

    def test_a_file_without_read_permission_is_refused(self):
        self.write("secret", b"secret\n")
        os.chmod(self.path("secret"), 0)
        if os.geteuid() == 0:
            # root reads a file without read permission: the program runs as
            # nobody instead, from a copy that nobody can reach wherever the
            # tree lies, in a folder nobody may pass through.
            setpriv = shutil.which("setpriv")
            self.assertIsNotNone(setpriv, "setpriv (util-linux) runs the program as nobody")
            copy = tempfile.mkdtemp(prefix="vuer-program-")
            self.addCleanup(shutil.rmtree, copy, True)
            os.chmod(copy, 0o755)
            program = os.path.join(copy, os.path.basename(self.PROGRAM))
            shutil.copy(self.PROGRAM, program)
            os.chmod(self.folder, 0o711)
            run = self.start("--reuid=nobody", "--regid=nogroup", "--clear-groups", program,
                             "secret", wait_for=None, program=setpriv)
        else:
            run = self.start("secret", wait_for=None)
        self.expect_clean_end(run, status=1)  # no file opened
        self.assertIn("Cannot Open secret", run.rows())

    def test_typed_names_that_do_not_open_are_refused_on_the_status_row(self):
        self.write("view.txt", b"viewed\r\n")
        os.mkdir(self.path("folder"))
        os.mkfifo(self.path("fifo"))
        run = self.start("view.txt")
        for name in ["fifo", "folder", "/dev/zero", "x" * 120]:
            with self.subTest(name=name[:20]):
                self.press(run, "f", lambda r: r[24].startswith("New File:"))
                run.type_text(name)
                shown = name[:79]
                rows = self.press(run, "Enter", lambda r: ("Cannot Open " + shown)[:70] in r[24])
                self.assertEqual(rows[0], "viewed")
        self.quit(run)

    def test_a_file_truncated_while_viewed(self):
        self.write("shrinks", b"".join(b"line %05d\n" % n for n in range(1, 3001)))
        run = self.start("shrinks")
        self.assertEqual(run.row(1), "line 00001")
        at_end = self.press(run, self.END_KEY, lambda r: r[23] == "line 03000")
        # Cut under the page: a line back reads what is left, and the page
        # below is no longer in the file, so a page on is refused.
        os.truncate(self.path("shrinks"), 256)
        rows = self.press(run, "Up", lambda r: r != at_end, what="a line back")
        rows = self.press(run, "Space", lambda r: "Cannot Move Past End of File" in r[24])
        self.assertTrue(any(r.startswith("line ") for r in rows[:24]), rows)
        self.quit(run, unchanged=False)
        # Cut to nothing under the last page: the top is read again and shows
        # an empty file.
        self.write("shrinks", b"".join(b"line %05d\n" % n for n in range(1, 3001)))
        run = self.start("shrinks")
        self.press(run, self.END_KEY, lambda r: r[23] == "line 03000")
        os.truncate(self.path("shrinks"), 0)
        self.press(run, "Home", lambda r: r[0] == "" and r[24].startswith("-- Looking at: shrinks"))
        self.walk_everywhere(run, "shrinks")
        self.quit(run, unchanged=False)

    def test_files_deleted_while_viewed(self):
        self.write("gone", b"".join(b"gone %05d\n" % n for n in range(1, 3001)))
        self.write("other", b"other\n")
        run = self.start("gone", "other")
        os.unlink(self.path("gone"))
        os.unlink(self.path("other"))
        # The open file is still read; the other no longer opens.
        rows = self.press(run, self.END_KEY, lambda r: r[23] == "gone 03000")
        self.assertEqual(rows[24], "-- Looking at: gone  100% --")
        self.press(run, "n", lambda r: "Next File: other" in r[24])
        rows = self.press(run, "y", lambda r: "Removing from File List." in r[24])
        self.assertEqual(rows[23], "gone 03000")
        rows = self.press(run, "n", lambda r: "No Next File" in r[24])
        self.quit(run, unchanged=False)

    def test_a_name_of_300_characters(self):
        folder = "d" * 150
        os.mkdir(self.path(folder))
        name = folder + "/" + "f" * 149
        self.write(name, b"deep\n")
        # Held whole, so it opens; the status row shows it cut at column 80.
        run = self.start(name)
        rows = run.rows()
        self.assertEqual(rows[0], "deep")
        self.assertGreaterEqual(len(rows[24]), 79)
        self.assertTrue(("-- Looking at: " + name).startswith(rows[24]), rows[24])
        self.quit(run)

    def test_a_name_holding_escape_sequences_and_control_characters(self):
        name = "\x1b]0;evil title\x07\x1b[2J\x1b[31mred\x01\x0e.txt"
        self.write(name, b"inside\r\n")
        run = self.start(name)
        rows = run.rows()
        self.assertEqual(rows[0], "inside")
        # The bell code rings the bell; every other code shows as its glyph.
        glyphs = "".join(GLYPH.get(ord(c), c) for c in name if c != "\x07")
        self.assertEqual(rows[24], "-- Looking at: %s  100%% --" % glyphs)
        self.expect_pane_untouched(run)
        # The listing shows the DOS name made for it, without its controls.
        self.press(run, "d", lambda r: r[24].startswith("Directory Specification:"))
        rows = self.press(run, "Enter", lambda r: "Press Any Key to Continue" in r[24])
        self.assertTrue(rows[0].startswith("0EVILT~1.TXT "), rows[0])
        self.expect_pane_untouched(run)
        self.press(run, "Space", lambda r: r[0] == "inside")
        self.quit(run)

    def test_more_than_ten_names(self):
        names = ["f%02d" % n for n in range(1, 13)]
        for name in names:
            self.write(name, b"this is " + name.encode() + b"\n")
        run = self.start(*names)
        self.assertEqual(run.row(1), "this is f01")
        for n in range(2, 11):
            self.press(run, "n", lambda r, n=n: "Next File: f%02d" % n in r[24])
            self.press(run, "y", lambda r, n=n: r[0] == "this is f%02d" % n)
        # The eleventh and twelfth names were never taken: the list wraps.
        self.press(run, "n", lambda r: "Next File: f01" in r[24])
        self.press(run, "y", lambda r: r[0] == "this is f01")
        self.quit(run)

    def test_a_terminal_of_40_by_10_and_resizing_while_viewing(self):
        # Too small, the notice shows and keys other than Q change nothing;
        # large enough, the screen shows and the keys act again.
        self.write("forty", b"".join(b"row %02d " % n + b"=" * 60 + b"|\n" for n in range(1, 41)))
        run = self.start("forty", width=40, height=10, wait_for="the terminal has 40x10.")
        self.assertLessEqual(max(len(r) for r in run.rows()), 40)
        for width, height, top in [(20, 5, None), (120, 40, "row 02"), (40, 10, None),
                                   (100, 30, "row 03")]:
            run.resize(width, height)
            if top is None:
                run.wait_for_text("80x25,")
            else:
                run.wait_for_text("Looking at: ")
            run.send_keys("Down")
            if top is not None:
                run.wait_until(lambda r, top=top: r[0].startswith(top), what=top)
        rows = run.wait_until(lambda r: r[0].startswith("row 03") and "forty" in r[24],
                              what="the whole screen after growing")
        self.assertEqual(rows[23][:6], "row 26")
        self.quit(run)

    def test_resized_past_1000_columns_a_notice_shows_until_it_fits(self):
        # As at the start: more than 1000 columns or rows is not taken on,
        # here shown as a notice in place of the screen, as for one too small.
        self.write("forty", b"".join(b"row %02d\n" % n for n in range(1, 41)))
        run = self.start("forty")
        name = os.path.basename(self.PROGRAM)
        for width, height in [(1200, 30), (100, 1100)]:
            with self.subTest(size="%dx%d" % (width, height)):
                run.resize(width, height)
                rows = run.wait_for_text("Make it smaller, or press Q to quit.")
                self.assertEqual(rows[:2], ["%s: at most 1000x1000 can be shown," % name,
                                            "the terminal has %dx%d." % (width, height)])
                self.assertFalse(any(r.startswith("row ") for r in rows), rows[:26])
                run.send_keys("Down")  # dropped, with the bell
                run.resize(100, 30)
                rows = run.wait_until(lambda r: r[0] == "row 01" and "forty" in r[24],
                                      what="the screen as it was")
        self.quit(run)

    def test_escape_sequences_in_the_file_are_shown_as_glyphs(self):
        self.write("esc", escape_file_bytes())
        run = self.start("esc")
        rows = run.wait_stable()
        self.assertEqual(rows[0], "first line")
        self.assertEqual(rows[len(ESCAPES) + 1], "last line")
        self.assertEqual(rows[24], "-- Looking at: esc  100% --")
        arrow = GLYPH[0x1B]
        self.assertEqual(rows[1], "seq 01:%s[2J%s[H:end" % (arrow, arrow))
        self.assertEqual(rows[2], "seq 02:%s]0;evil title:end" % arrow)  # the bell rang
        for n in range(1, len(ESCAPES) + 1):
            self.assertTrue(rows[n].startswith("seq %02d:" % n) and rows[n].endswith(":end"), rows[n])
        # Bit 7 cleared, the 8-bit introducer is an escape too.
        self.assertEqual(rows[9], "seq 09:%s2J:end" % arrow)
        self.expect_pane_untouched(run)
        self.expect_no_escape_from_the_file(self.raw_output_of_a_redraw(run))
        # The cursor report was never asked of the real terminal, so no answer
        # came back as keys: the page still stands, the status line unchanged.
        self.assertEqual(run.wait_stable(), rows)
        self.quit(run)


@skip_unless_tmux
class HostileZ100(Hostile, unittest.TestCase):
    PROGRAM = Z100
    END_KEY = "e"
    HELP_KEY = "F1"

    def test_escape_sequences_in_the_file_reach_only_the_emulated_console(self):
        self.write("esc", escape_file_bytes())
        run = self.start("esc")
        rows = run.wait_stable()
        # The emulated console takes what it knows and swallows the rest; the
        # real terminal obeys none of it.
        self.expect_pane_untouched(run)
        self.assertEqual(rows[0], "first line")
        self.assertEqual(rows[len(ESCAPES) + 1], "last line")
        self.assertEqual(rows[24], "-- Looking at: esc  100% --")
        self.assertFalse(any("evil" in r for r in rows[25:]), rows)
        self.assertEqual(run.wait_stable(), rows)
        self.expect_no_escape_from_the_file(self.raw_output_of_a_redraw(run))
        rows = self.walk_everywhere(run, "esc")
        self.expect_pane_untouched(run)
        self.quit(run)


def run_in_a_pty(program, args, environment, timeout=10):
    """Runs program on a pseudo-terminal of its own; returns its exit status
    and every byte it wrote to the terminal."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            os.execve(program, [program, *args], environment)
        finally:
            os._exit(127)
    output = b""
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if not ready:
                continue
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal's other side is closed
                break
            if not chunk:
                break
            output += chunk
    finally:
        if time.monotonic() >= deadline:
            os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
        os.close(master)
    return os.waitstatus_to_exitcode(status), output


class EnvironmentInMessages(unittest.TestCase):
    """A refusal quotes TERM, LINES or COLUMNS as given; the bytes that reach
    the terminal hold none of the controls those values carry (a clipboard
    write, a clear screen, a window title, an 8-bit control introducer). On
    this terminal, which reports no size, LINES and COLUMNS are used where
    they are numbers; one that is none is neither used nor quoted."""

    CASES = [
        ({b"TERM": b"zz\x1b]52;c;aGk=\x07\x1b[2J"},
         b"the terminal type 'zz\\e]52;c;aGk=\\a\\e[2J' is not known"),
        ({b"TERM": b"xterm", b"LINES": b"30000", b"COLUMNS": b"5000\x1b]0;pwned\x07"},
         b"LINES=30000 asks for more rows"),
        ({b"TERM": b"xterm", b"LINES": b"99999\x9b" b"2J", b"COLUMNS": b"0x1388"},
         b"COLUMNS=0x1388 asks for more columns"),
    ]

    def test_the_refusal_shows_the_values_with_their_controls_made_visible(self):
        folder = tempfile.mkdtemp(prefix="vuer-messages-")
        self.addCleanup(shutil.rmtree, folder, True)
        viewed = os.path.join(folder, "viewed.txt")
        with open(viewed, "wb") as f:
            f.write(b"viewed\n")
        base = {k: v for k, v in os.environb.items() if k not in (b"TERM", b"LINES", b"COLUMNS")}
        base[b"LC_ALL"] = b"C.UTF-8"
        programs = [p for p in (IBM, Z100) if p and os.path.exists(p)]
        if not programs:
            require_program(self, IBM)
        for program in programs:
            for variables, says in self.CASES:
                with self.subTest(program=os.path.basename(program), variables=variables):
                    status, output = run_in_a_pty(program, [viewed], {**base, **variables})
                    self.assertEqual(status, 1, output)
                    self.assertIn(says, output)
                    for control in (b"\x1b", b"\x07", b"\x9b"):
                        self.assertNotIn(control, output)


if __name__ == "__main__":
    unittest.main()
