"""Long scans and files that shrink, in a real terminal.

A file of gigabytes without a line end makes one command read for seconds.
Such a scan shows its progress on the status row and gives up when a key is
pressed; the key is then taken as the next command. A file cut while it is
viewed is shown as what is left of it.

The time limits are generous: they tell a program that answers within a
second from one that reads on for the 14 s such a file takes."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxProgram, require_program, skip_unless_tmux  # noqa: E402

IBM = os.environ.get("VUER_IBM")
Z100 = os.environ.get("VUER_Z100")

PROGRESS = "-- Reading the File: "


class Scans:
    PROGRAM = None

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-scans-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def sparse(self, name, head, gap, tail):
        """head, gap bytes of NULs (a hole), tail."""
        with open(self.path(name), "wb") as f:
            f.write(head)
            f.truncate(len(head) + gap + len(tail))
            f.seek(len(head) + gap)
            f.write(tail)

    def start(self, *args):
        run = TmuxProgram(self.PROGRAM, args, cwd=self.folder, width=80, height=25)
        self.addCleanup(run.close)
        run.start()
        return run

    def press(self, run, key, until, what=None, timeout=10):
        run.send_keys(key)
        return run.wait_until(until, timeout=timeout, what=what or key)

    def quit_at_once(self, run):
        run.send_keys("q")
        self.assertEqual(run.wait_exit(timeout=5), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_q_ends_the_reading_of_16_gib_without_a_line_end(self):
        self.sparse("z", b"", 16 << 30, b"")
        # Q while the first page is being read, pressed at once and once the
        # progress shows.
        for wait in (False, True):
            with self.subTest(wait_for_progress=wait):
                run = self.start("z")
                if wait:
                    run.wait_for_text(PROGRESS, timeout=10)
                self.quit_at_once(run)

    def test_page_moves_over_8_gib_of_nuls_can_be_stopped(self):
        head = b"".join(b"head %02d\n" % n for n in range(1, 31))
        tail = b"\n" + b"".join(b"tail %02d\n" % n for n in range(1, 31))
        self.sparse("gap", head, 8 << 30, tail)
        run = self.start("gap")
        run.wait_for_text("-- Looking at: gap", timeout=10)
        end = self.press(run, "e", lambda r: r[23] == "tail 30" and "100%" in r[24])
        self.assertEqual(end[0], "tail 07")

        # A page back searches the NULs; a key without a command stops it and
        # the page stays as it was.
        self.press(run, "b", lambda r: r[24].startswith(PROGRESS), what="the progress")
        rows = self.press(run, "x", lambda r: r[24].startswith("-- Looking at: gap"),
                          what="the status line back")
        self.assertEqual(rows[:24], end[:24])
        self.assertIn("100%", rows[24])

        # A page on from the top reads into the NULs; Up stops it, the page
        # ends before the long line, and Up is then a line back.
        self.press(run, "Home", lambda r: r[0] == "head 01")
        self.press(run, "Space", lambda r: r[24].startswith(PROGRESS), what="the progress")
        rows = self.press(run, "Up", lambda r: r[0] == "head 24" and r[24].startswith("-- Looking"),
                          what="a line back")
        self.assertEqual(rows[6], "head 30")
        self.assertEqual(rows[7].strip(), "")

        # Q while a page on reads the NULs again.
        self.press(run, "Space", lambda r: r[24].startswith(PROGRESS), what="the progress")
        self.quit_at_once(run)

    def test_a_file_cut_while_viewed_ends_where_its_bytes_end(self):
        # 10,000 lines of 8 bytes, cut to 20,000 bytes (2,500 lines).
        with open(self.path("cut"), "wb") as f:
            f.write(b"".join(b"%07d\n" % n for n in range(1, 10001)))
        run = self.start("cut")
        run.wait_for_text("-- Looking at: cut", timeout=10)
        os.truncate(self.path("cut"), 20000)
        rows = self.press(run, "e", lambda r: "100%" in r[24])
        self.assertEqual(rows[:24], ["%07d" % n for n in range(2477, 2501)])
        # The figures are of the new length: the bottom line 2476 leaves
        # 19,808 bytes above the page's end, 99 %.
        rows = self.press(run, "b", lambda r: r[0] == "%07d" % 2453)
        self.assertEqual(rows[23], "%07d" % 2476)
        self.assertIn("cut   99%", rows[24])
        self.quit_at_once(run)


@skip_unless_tmux
class ScansIbm(Scans, unittest.TestCase):
    PROGRAM = IBM


@skip_unless_tmux
class ScansZ100(Scans, unittest.TestCase):
    PROGRAM = Z100


if __name__ == "__main__":
    unittest.main()
