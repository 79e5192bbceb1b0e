"""Both programs reading UTF-8 text with -u, in a real terminal: characters
one cell each as each machine shows them (its own glyph, else its
substitute), a 9Ah inside a character no end mark, tabs and the shift by
characters; bytes of no UTF-8 as without -u; standard input and the pager
role; the search typed as characters; and the same file without -u read as
the system reads it."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxProgram, skip_unless_tmux  # noqa: E402

LINES = ["naïve café", "╔═╗ box", "café\tX", "Launch 🚀 today", "Última línea", "日本 two", "last"]


class Utf8:
    PROGRAM = None
    NAME = None
    # What each line of LINES shows as, one cell a character.
    SHOWN = None

    def setUp(self):
        if not self.PROGRAM or not os.path.exists(self.PROGRAM):
            self.skipTest("the program is not built")
        self.folder = tempfile.mkdtemp(prefix="vuer-utf8-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.write("text.txt", "\n".join(LINES).encode() + b"\n")

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def view(self, *args, env=None):
        run = TmuxProgram(self.PROGRAM, list(args), cwd=self.folder, width=80, height=25, env=env)
        self.addCleanup(run.close)
        run.start()
        run.wait_for_text("Looking at: ", timeout=10)
        return run

    def shell(self, command):
        program = shlex.quote(os.path.abspath(self.PROGRAM))
        run = TmuxProgram(shutil.which("bash"), ["-c", command.format(vuer=program)],
                          cwd=self.folder, width=80, height=25)
        self.addCleanup(run.close)
        run.start()
        run.wait_for_text("Looking at: ", timeout=10)
        return run

    def quit(self, run):
        run.send_keys("q")
        self.assertEqual(run.wait_exit(timeout=10), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    @skip_unless_tmux
    def test_characters_one_cell_each(self):
        for option in ("-u", "--utf-8"):
            with self.subTest(option=option):
                run = self.view(option, "text.txt")
                rows = run.wait_stable()
                self.assertEqual(rows[:7], self.SHOWN)
                self.assertEqual(rows[2].index("X"), 8)  # the tab lands on column 9
                self.assertEqual(rows[7:24], [""] * 17)
                self.assertEqual(rows[24], "-- Looking at: text.txt  100% --")
                self.quit(run)

    @skip_unless_tmux
    def test_the_same_glyphs_whatever_the_locale(self):
        # Wide characters, a combining accent and a zero-width space: the
        # screen is drawn in UTF-8 with the program's own table of widths,
        # so no locale (one of another character set, one that is not
        # there) changes it.
        self.write("wide.txt", "日本 e\u0301 x\u200by\n".encode())
        for locale in ("C.UTF-8", "C", "POSIX", "xx_YY.UTF-8"):
            with self.subTest(locale=locale):
                run = self.view("-u", "wide.txt", env={"LANG": locale, "LC_ALL": locale})
                rows = run.wait_stable()
                self.assertEqual(rows[0], self.WIDE)
                self.assertEqual(rows[24], "-- Looking at: wide.txt  100% --")
                self.quit(run)

    @skip_unless_tmux
    def test_without_the_option_the_system_reading_stays(self):
        # Bit 7 cleared; the 9Ah of the rocket ends the text.
        run = self.view("text.txt")
        rows = run.wait_stable()
        self.assertEqual(rows[0], "naC/ve cafC)")
        self.assertTrue(rows[3].startswith("Launch p"), rows[3])
        self.assertEqual(rows[4:24], [""] * 20)
        self.assertEqual(rows[24], "-- Looking at: text.txt  100% --")
        self.quit(run)

    @skip_unless_tmux
    def test_the_shift_counts_characters(self):
        self.write("e.txt", ("é" * 100 + "END\n").encode())
        run = self.view("-u", "e.txt")
        for _ in range(12):
            run.send_keys("Right")
        rows = run.wait_until(lambda r: "END" in r[0], what="the shifted row")
        self.assertEqual(rows[0], self.E4 + "END")
        self.quit(run)

    @skip_unless_tmux
    def test_bytes_of_no_utf8_show_alike_in_both_readings(self):
        self.write("ws.txt", b"wor\xe4 \xe1bc\n")
        for args in (["ws.txt"], ["-u", "ws.txt"]):
            with self.subTest(args=args):
                run = self.view(*args)
                self.assertEqual(run.wait_stable()[0], "word abc")
                self.quit(run)

    @skip_unless_tmux
    def test_standard_input_and_a_name_after_the_option(self):
        run = self.shell("printf 'caf\\303\\251\\n' | {vuer} -u")
        rows = run.wait_stable()
        self.assertEqual(rows[0], self.CAFE)
        self.assertEqual(rows[24], "-- Looking at: (stdin)  100% --")
        self.quit(run)

        self.write("-u", "a file called -u\n".encode())
        run = self.view("-u", "--", "-u")
        rows = run.wait_stable()
        self.assertEqual(rows[0], "a file called -u")
        self.assertEqual(rows[24], "-- Looking at: -u  100% --")
        self.quit(run)

    @skip_unless_tmux
    def test_search_finds_the_typed_characters(self):
        lines = ["line %d" % n for n in range(1, 101)]
        lines[29] = "日本 🚀 Café au lait"
        self.write("s.txt", ("\n".join(lines) + "\n").encode())
        run = self.view("-u", "s.txt")
        run.send_keys("/")
        run.wait_until(lambda r: r[24].startswith("Search for:"), what="the prompt")
        run.type_text("café")
        rows = run.wait_until(lambda r: r[24] == "Search for: " + self.TYPED, what="the echo")
        run.send_keys("Enter")
        rows = run.wait_until(lambda r: r[0].endswith("au lait"), timeout=10, what="the find")
        self.assertEqual(rows[0], self.FOUND)
        self.assertEqual(run.reverse_runs(1), [self.MARKED])
        self.assertIn("Looking at: s.txt", rows[24])
        self.quit(run)

    @skip_unless_tmux
    def test_as_the_pager_of_git(self):
        if not shutil.which("git"):
            self.skipTest("git is not installed")
        environment = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", HOME=self.folder,
                           GIT_AUTHOR_NAME="A", GIT_AUTHOR_EMAIL="a@example.org",
                           GIT_COMMITTER_NAME="A", GIT_COMMITTER_EMAIL="a@example.org")
        repository = os.path.join(self.folder, "repo")
        for command in (["init", "-q", repository],
                        ["-C", repository, "commit", "-q", "--allow-empty", "-m", "naïve café"]):
            subprocess.run(["git", *command], env=environment, check=True, timeout=30)
        run = self.shell("cd repo && HOME=%s git -c color.pager=false -c core.pager='{vuer} -u' log"
                         % shlex.quote(self.folder))
        rows = run.wait_stable()
        self.assertTrue(rows[0].startswith("commit "), rows[0])
        self.assertIn("    " + self.SHOWN[0], rows)
        self.quit(run)


class IbmUtf8(Utf8, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_IBM")
    NAME = "vuer-ibm"
    # Code page 437 has é, ï, í, ╔, ═ and ╗; the small black square stands
    # for the others.
    SHOWN = ["naïve café", "╔═╗ box", "café    X", "Launch ■ today", "■ltima línea", "■■ two",
             "last"]
    WIDE = "■■ e xy"
    E4 = "éééé"
    CAFE = "café"
    # The PC types é as its code page byte: the search finds it.
    TYPED = "café"
    FOUND = "■■ ■ Café au lait"
    MARKED = "Café"


class Z100Utf8(Utf8, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_Z100")
    NAME = "vuer-z100"
    # The console's character set is ASCII and its graphic symbols: the
    # small square stands for every other character.
    SHOWN = ["na▪ve caf▪", "▪▪▪ box", "caf▪    X", "Launch ▪ today", "▪ltima l▪nea", "▪▪ two",
             "last"]
    WIDE = "▪▪ e xy"
    E4 = "▪▪▪▪"
    CAFE = "caf▪"
    # The Z-100 keyboard types no é: the text is caf, found after the wide
    # characters all the same.
    TYPED = "caf"
    FOUND = "▪▪ ▪ Caf▪ au lait"
    MARKED = "Caf"


if __name__ == "__main__":
    unittest.main()
