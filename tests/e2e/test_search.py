"""The search, / forward and \\ back, in a real terminal: the prompt, the
page each find gives, the matches in reverse video, a text that is absent,
and a search over gigabytes of NULs stopped by a key."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxProgram, skip_unless_tmux  # noqa: E402

IBM = os.environ.get("VUER_IBM")
Z100 = os.environ.get("VUER_Z100")

PROGRESS = "-- Reading the File: "


def numbered(first, last, word="line"):
    return ["%s %d" % (word, n) for n in range(first, last + 1)]


class Search:
    PROGRAM = None

    def setUp(self):
        if not self.PROGRAM or not os.path.exists(self.PROGRAM):
            self.skipTest("the program is not built")
        self.folder = tempfile.mkdtemp(prefix="vuer-search-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, name):
        run = TmuxProgram(self.PROGRAM, [name], cwd=self.folder, width=80, height=25)
        self.addCleanup(run.close)
        run.start()
        run.wait_for_text("-- Looking at: " + name, timeout=10)
        return run

    def find(self, run, key, text, until, what):
        run.send_keys(key)
        run.wait_until(lambda r: r[24].startswith("Search"), what="the prompt")
        if text:
            run.type_text(text)
        run.send_keys("Enter")
        return run.wait_until(until, timeout=10, what=what)

    def quit(self, run):
        run.send_keys("q")
        self.assertEqual(run.wait_exit(timeout=5), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_finds_walks_shifts_and_marks(self):
        # Line 1 fills the first block but for its last bytes, so that the
        # needle of line 2 crosses the block edge.
        lines = ["a" * (8192 - 4)] + ["neeDLE at the edge"] + numbered(3, 60)
        lines[29] = "x" * 90 + "needle far"
        lines[39] = "two words and a needle, two words"
        lines += numbered(61, 100)
        lines[94] = "a last needle"
        with open(self.path("f.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        run = self.start("f.txt")

        rows = self.find(run, "/", "needle", lambda r: r[0] == "neeDLE at the edge",
                         "the match across the block edge")
        self.assertIn("Looking at: f.txt", rows[24])
        self.assertEqual(run.reverse_runs(1), ["neeDLE"])

        # Repeated, the next match is far out: the display shifts.
        rows = self.find(run, "/", "", lambda r: r[0].endswith("needle far"), "the shift")
        self.assertEqual(rows[0], "x" * 66 + "needle far")
        self.assertEqual(run.reverse_runs(1), ["needle"])
        # and back to the first columns for one near the start.
        rows = self.find(run, "/", "", lambda r: r[0].startswith("two words"), "the shift back")
        self.assertEqual(run.reverse_runs(1), ["needle"])
        self.assertEqual(rows[0], "two words and a needle, two words")

        # Back: the match before.
        rows = self.find(run, "\\", "", lambda r: r[0].endswith("needle far"), "the match back")
        # Two words, blanks and all.
        rows = self.find(run, "/", "two words", lambda r: r[0].startswith("two words"),
                         "two words")
        self.assertEqual(run.reverse_runs(1), ["two words", "two words"])
        # A match on the last page gives the last page.
        rows = self.find(run, "/", "last needle", lambda r: r[23] == "line 100",
                         "the last page")
        self.assertEqual(rows[0], "line 77")
        self.assertIn("100%", rows[24])
        # Absent: the message, the view as it was.
        rows = self.find(run, "/", "zzzq", lambda r: "Not Found" in r[24], "Not Found")
        self.assertEqual(rows[24], "-- Not Found: zzzq --")
        self.assertEqual(rows[0], "line 77")
        self.quit(run)

    def test_a_key_stops_a_search_over_8_gib_of_nuls(self):
        head = b"".join(b"head %02d\n" % n for n in range(1, 31))
        tail = b"\n" + b"".join(b"tail %02d\n" % n for n in range(1, 31))
        with open(self.path("gap"), "wb") as f:
            f.write(head)
            f.truncate(len(head) + (8 << 30) + len(tail))
            f.seek(len(head) + (8 << 30))
            f.write(tail)
        run = self.start("gap")
        before = run.rows()
        rows = self.find(run, "/", "tail 07", lambda r: r[24].startswith(PROGRESS), "the progress")
        self.assertIn("Press Any Key to Stop", rows[24])
        # Q stops it and is not taken as Quit: the view is as it was.
        run.send_keys("q")
        rows = run.wait_until(lambda r: r[24].startswith("-- Looking at: gap"),
                              what="the status line back")
        self.assertEqual(rows, before)
        self.assertFalse(run.exited())
        self.quit(run)


@skip_unless_tmux
class SearchIbm(Search, unittest.TestCase):
    PROGRAM = IBM


@skip_unless_tmux
class SearchZ100(Search, unittest.TestCase):
    PROGRAM = Z100


if __name__ == "__main__":
    unittest.main()
