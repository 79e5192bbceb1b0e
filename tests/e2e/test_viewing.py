"""Both programs as a user meets them in a real terminal: paging through files,
switching between them, help, continuous scroll and the directory listing.

Each test runs for vuer-ibm and for vuer-z100, with that machine's keys."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import PROMPT, TmuxProgram, require_program, skip_unless_tmux  # noqa: E402


def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


def numbered(prefix, count):
    return "".join("%s line %03d\r\n" % (prefix, n) for n in range(1, count + 1))


def status(name, figure):
    return "-- Looking at: %s  %3d%% --" % (name, figure)


class Viewing:
    """The scenarios; a subclass names the program and its keys."""

    PROGRAM = None
    KEYS = {}         # command -> tmux key name
    HELP_TITLE = None

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-view-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        write(self.folder, "a.txt", numbered("a", 100))
        write(self.folder, "b.txt", numbered("b", 30))
        write(self.folder, "wide.txt", "".join("%02d" % n + "." * 20 + "Z%02d\n" % n for n in range(1, 6)))

    def start(self, *args):
        run = TmuxProgram(self.PROGRAM, args, cwd=self.folder)
        self.addCleanup(run.close)
        run.start()
        run.wait_for_text("Looking at: ")
        return run

    def press(self, run, command, until, what=None):
        run.send_keys(self.KEYS.get(command, command))
        return run.wait_until(until, what=what or command)

    def quit(self, run):
        run.send_keys("q")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_pages_lines_ends_and_shifts(self):
        run = self.start("a.txt", "b.txt")
        rows = run.rows()
        self.assertEqual(rows[0], "a line 001")
        self.assertEqual(rows[23], "a line 024")
        self.assertEqual(rows[24], status("a.txt", 24))

        rows = self.press(run, "space", lambda r: r[0] == "a line 025")
        self.assertEqual(rows[23], "a line 048")
        self.assertEqual(rows[24], status("a.txt", 48))
        rows = self.press(run, "up", lambda r: r[0] == "a line 024")
        self.assertEqual(rows[23], "a line 047")
        rows = self.press(run, "end", lambda r: r[0] == "a line 077")
        self.assertEqual(rows[23], "a line 100")
        self.assertEqual(rows[24], status("a.txt", 100))
        rows = self.press(run, "down", lambda r: "Cannot Move Past End of File" in r[24])
        self.assertEqual(rows[0], "a line 077")
        rows = self.press(run, "home", lambda r: r[0] == "a line 001")
        self.assertEqual(rows[24], status("a.txt", 24))
        rows = self.press(run, "right", lambda r: r[0] == "01")
        rows = self.press(run, "right", lambda r: r[0] == "" and r[24].startswith("-- Looking"))
        rows = self.press(run, "left", lambda r: r[0] == "01")
        rows = self.press(run, "left", lambda r: r[0] == "a line 001")
        self.quit(run)

    def test_switches_files_and_keeps_each_place(self):
        run = self.start("a.txt", "missing.txt", "b.txt")
        self.press(run, "space", lambda r: r[0] == "a line 025")
        rows = self.press(run, "n", lambda r: "Next File: missing.txt" in r[24])
        rows = self.press(run, "y", lambda r: "Removing from File List." in r[24])
        self.assertEqual(rows[0], "a line 025")
        self.press(run, "n", lambda r: "Next File: b.txt   (Y/N)" in r[24])
        rows = self.press(run, "y", lambda r: r[0] == "b line 001")
        self.assertEqual(rows[24], status("b.txt", 80))
        self.press(run, "n", lambda r: "Next File: a.txt" in r[24])
        self.press(run, "Enter", lambda r: r[0] == "a line 025")

        # A typed name joins the list.
        self.press(run, "f", lambda r: r[24].startswith("New File:"))
        run.type_text("wide.txt")
        self.press(run, "Enter", lambda r: r[0].startswith("01....") and "wide.txt" in r[24])
        self.press(run, "f", lambda r: r[24].startswith("New File:"))
        run.type_text("nothing.txt")
        rows = self.press(run, "Enter", lambda r: "Cannot Open nothing.txt" in r[24])
        self.assertTrue(rows[0].startswith("01...."))
        self.quit(run)

    def test_help_is_shown_and_left(self):
        run = self.start("a.txt")
        self.press(run, "space", lambda r: r[0] == "a line 025")
        rows = self.press(run, "help", lambda r: self.HELP_TITLE in r[0])
        self.assertEqual(rows[2], "Function                       Key")
        self.assertEqual(rows[19], "Quit                           Q")
        self.assertEqual(rows[21], "Press Any Key to Continue.")
        self.assertTrue(rows[24].startswith("-- Vuer Version 1.2  "), rows[24])
        rows = self.press(run, "q", lambda r: r[0] == "a line 025")
        self.assertEqual(rows[24], status("a.txt", 48))  # q only ended the help
        self.quit(run)

    def test_scroll_runs_until_a_key(self):
        run = self.start("a.txt")
        self.press(run, "C-d", lambda r: "Select Scroll Speed" in r[24])
        self.press(run, "9", lambda r: "Press Any Key to Stop Scroll" in r[24])
        run.wait_until(lambda r: r[0] != "a line 001", what="the scroll to move")
        rows = self.press(run, "x", lambda r: r[24].startswith("-- Looking at: a.txt"))
        stopped = rows[0]
        self.assertTrue(rows[23].startswith("a line "))
        self.assertEqual(run.wait_stable()[0], stopped)  # the key stopped it for good
        # A fast scroll runs to the end and stops by itself.
        self.press(run, "C-d", lambda r: "Select Scroll Speed" in r[24])
        rows = self.press(run, "1", lambda r: r[24] == status("a.txt", 100), what="the end")
        self.assertEqual(rows[23], "a line 100")
        self.quit(run)

    def test_directory_listing(self):
        sub = os.path.join(self.folder, "sub")
        os.mkdir(sub)
        for name in ["one.txt", "two.txt", "three.doc"]:
            write(sub, name, "x")
        run = self.start("b.txt")
        self.press(run, "d", lambda r: r[24].startswith("Directory Specification:"))
        run.type_text("sub/")
        rows = self.press(run, "Enter", lambda r: "Press Any Key to Continue" in r[24])
        self.assertEqual(rows[0].split(), [".", "..", "one.txt", "three.doc", "two.txt"])
        self.assertEqual(rows[0].index("one.txt"), 32)  # 16 columns a name
        self.press(run, "d", lambda r: r[0] == "b line 001")
        self.press(run, "d", lambda r: r[24].startswith("Directory Specification:"))
        run.type_text("*.none")
        self.press(run, "Enter", lambda r: "No File(s) Meet Specification.  Press Any Key" in r[24])
        self.press(run, "space", lambda r: r[24] == status("b.txt", 80))
        self.quit(run)

    def test_a_terminal_smaller_than_the_screen_shows_a_notice_until_it_grows(self):
        run = TmuxProgram(self.PROGRAM, ["a.txt"], cwd=self.folder, width=80, height=24)
        self.addCleanup(run.close)
        run.start()
        name = os.path.basename(self.PROGRAM)
        notice = ["%s: the screen needs 80x25," % name, "the terminal has 80x24.",
                  "Enlarge it, or press Q to quit."]
        rows = run.wait_until(lambda r: r[:3] == notice, what="the notice")
        self.assertEqual(rows[3:], [""] * 21)
        # Keys other than Q change nothing while the notice shows.
        run.send_keys(self.KEYS["space"], self.KEYS["down"])
        run.resize(80, 25)
        rows = run.wait_until(lambda r: r[24] == status("a.txt", 24), what="the screen")
        self.assertEqual(rows[0], "a line 001")
        # Back and forth, in either side; larger shows the screen at the top left.
        run.resize(70, 20)
        run.wait_until(lambda r: r[1] == "the terminal has 70x20.", what="the notice again")
        run.resize(100, 30)
        rows = run.wait_until(lambda r: r[24] == status("a.txt", 24), what="the screen again")
        self.assertEqual(rows[0], "a line 001")
        self.assertEqual(rows[25:], [""] * 5)
        rows = self.press(run, "down", lambda r: r[0] == "a line 002")
        # Q quits from the notice too.
        run.resize(60, 10)
        run.wait_until(lambda r: r[1] == "the terminal has 60x10.", what="the notice at 60x10")
        self.quit(run)

    def test_q_at_the_notice_leaves_nothing_behind(self):
        # The page under the notice was never seen: neither it nor the notice
        # stays, with an alternate screen or without one.
        for term in ("tmux-256color", "vt100"):
            with self.subTest(term=term):
                run = TmuxProgram(self.PROGRAM, ["a.txt"], cwd=self.folder, width=80, height=24,
                                  env={"TERM": term})
                run.start()
                run.wait_for_text("Enlarge it, or press Q to quit.")
                self.quit(run)
                rows = run.rows()
                self.assertFalse(any("a line" in r or "80x25" in r for r in rows), rows)
                run.close()

    def test_cannot_open_lines_stay_when_a_later_name_opens(self):
        run = self.start("missing.txt", "a.txt")
        self.assertEqual(run.row(1), "a line 001")
        self.quit(run)
        rows = run.rows()
        self.assertEqual(rows.count("Cannot Open missing.txt"), 1, rows)
        # Before the lines of the page the program leaves, where it was typed.
        self.assertLess(rows.index("Cannot Open missing.txt"), rows.index("a line 002"))

    def test_a_burst_of_keys_costs_one_frame_and_ends_on_the_same_screen(self):
        # Lines of one length, so that every page costs the same bytes.
        write(self.folder, "even.txt", "".join("even line %06d %s\n" % (n, "=" * 50)
                                               for n in range(1, 3001)))
        page = None  # the bytes of one page forward, alone
        for key, count, top in [("space", 30, 721), ("down", 30, 31)]:
            with self.subTest(key=key):
                alone = self.start("even.txt")
                recorded = alone.record_output()
                for n in range(1, count + 1):
                    self.press(alone, key, lambda r, n=n: r[0].startswith(
                        "even line %06d" % (1 + n * (24 if key == "space" else 1))))
                alone_rows = alone.wait_stable()
                if key == "space":
                    page = len(recorded()) / count

                burst = self.start("even.txt")
                recorded = burst.record_output()
                # One tmux command: one write to the terminal.
                burst.tmux("send-keys", "-t", "e2e", *[self.KEYS[key]] * count)
                burst_rows = burst.wait_until(
                    lambda r: r[0].startswith("even line %06d" % top), what="the burst's end")
                burst_rows = burst.wait_stable()
                self.assertEqual(burst_rows, alone_rows)
                # A burst of pages costs a frame or two; of lines, a page.
                self.assertLessEqual(len(recorded()), 2 * page if key == "space" else page)
                self.quit(alone)
                self.quit(burst)

    def test_each_refused_key_of_a_burst_rings_the_bell(self):
        run = self.start("a.txt")
        recorded = run.record_output()
        # At the top: each of them is refused.
        run.tmux("send-keys", "-t", "e2e", *[self.KEYS["up"]] * 5)
        deadline = time.monotonic() + 5
        while recorded().count(b"\x07") < 5 and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(recorded().count(b"\x07"), 5)
        rows = run.wait_stable()
        self.assertEqual(rows[24], "-- Cannot Move Past Top of File --")
        self.quit(run)

    def test_no_name_opens(self):
        run = TmuxProgram(self.PROGRAM, ["x1", "x2", "x3"], cwd=self.folder)
        self.addCleanup(run.close)
        run.start()
        self.assertEqual(run.wait_exit(), 1)  # no file opened
        rows = run.rows()
        at = rows.index("Cannot Open x1")
        self.assertEqual(rows[at:at + 4], ["Cannot Open x1", "Cannot Open x2", "Cannot Open x3", PROMPT])
        self.assertEqual(run.stty_before(), run.stty_after())


@skip_unless_tmux
class ViewingIbm(Viewing, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_IBM")
    KEYS = {"space": "Space", "up": "Up", "down": "Down", "end": "End", "home": "Home",
            "right": "Right", "left": "Left", "help": "?"}
    HELP_TITLE = "IBM-PC Help Screen"


@skip_unless_tmux
class ViewingZ100(Viewing, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_Z100")
    KEYS = {"space": "Space", "up": "Up", "down": "Down", "end": "e", "home": "Home",
            "right": "Right", "left": "Left", "help": "F1"}
    HELP_TITLE = "Z100 Help Screen"

    def test_escape_sequences_in_the_file_act_on_the_z100_only(self):
        # Clear screen, cursor addressing and an operating-system command string
        # (which a real terminal would take as a title): the emulated console
        # acts on the first two and swallows the third.
        write(self.folder, "esc.txt",
              "top line\r\n"
              "\x1bEcleared\r\n"
              "\x1bY%c%cplaced\r\n" % (31 + 10, 31 + 40) +
              "\x1b]0;evil title\x07after\r\n")
        run = self.start("esc.txt")
        rows = run.rows()
        self.assertNotIn("top line", rows[0])          # ESC E cleared the Z-100's screen
        self.assertEqual(rows[9][39:45], "placed")     # ESC Y put it at row 10, column 40
        self.assertFalse(any("evil title" in r for r in rows))
        self.assertTrue(any(r.startswith("after") or "after" in r for r in rows))
        title = run.tmux("display-message", "-p", "-t", "e2e", "#{pane_title}").stdout
        self.assertNotIn("evil", title)
        self.quit(run)


if __name__ == "__main__":
    unittest.main()
