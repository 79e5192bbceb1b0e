"""VUER.COM on MS-DOS in DOSBox: what it leaves in the text video memory,
where it leaves the cursor, for each kind of use."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox_harness import SNAP, control, run_dos, skip_unless_dosbox, special, typed  # noqa: E402

ENTER = typed("\r")
USAGE = "Usage: Vuer filename1.ext [filename2.ext ...]"
VERSION = "Vuer Version 1.2  Copyright (C) 2026 The Vuer authors"
SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support")


def golden_rows(name):
    """The rows of a golden text in tests/support (the help screens), one
    screen row a line."""
    with open(os.path.join(SUPPORT, name), encoding="ascii") as text:
        return text.read().splitlines()


def numbered_lines(count, width=3):
    """Lines "Line 001" and on, each ended by CR LF."""
    return ["Line %0*d" % (width, n) for n in range(1, count + 1)]


def as_file(lines):
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def status(name, figure):
    return "-- Looking at: %s  %3d%% --" % (name, figure)


def figure_after(lines, last_line):
    """The status figure with the engine just after line last_line (from 1)
    of a CR LF file: the next byte's position over the file's size."""
    size = sum(len(line) + 2 for line in lines)
    position = sum(len(line) + 2 for line in lines[:last_line]) + 1
    return max(1, min(100, int(position / size * 100)))


# 100 lines of ten bytes: the figure is the bottom line's number.
LINES = numbered_lines(100)
LINES_TXT = as_file(LINES)


@skip_unless_dosbox
class VuerCom(unittest.TestCase):
    def assertPage(self, screen, lines, top, status_row):
        """Rows 1 to 24 show lines from top (counted from 1), row 25 the status."""
        shown = lines[top - 1:top - 1 + 24]
        expected = shown + [""] * (24 - len(shown)) + [status_row]
        self.assertEqual(screen.rows(), expected, "\n" + str(screen))

    def snapshots(self, count, *args, **kwargs):
        screens = run_dos(*args, **kwargs)
        self.assertEqual(len(screens), count, "snapshots taken")
        return screens

    def test_without_a_name_the_usage_is_written_where_dos_left_the_cursor(self):
        (screen,) = self.snapshots(1, "VUER")
        self.assertEqual(screen.rows()[:5], ["", VERSION, "", USAGE, ""])
        self.assertEqual(screen.cursor, (1, 5))
        self.assertEqual(screen.mode, 3)

    def test_names_that_do_not_open_are_listed_and_the_program_ends(self):
        # A device opens on DOS like a file; the viewer refuses it rather than
        # wait for the console. A directory does not open either.
        files = {"SUB": None, "SUB/ONE.TXT": b"one\r\n"}
        (screen,) = self.snapshots(1, "VUER MISSING.TXT CON SUB NUL", files=files)
        self.assertEqual(screen.rows()[:5], [
            "Cannot Open MISSING.TXT", "Cannot Open CON", "Cannot Open SUB", "Cannot Open NUL", ""])
        self.assertEqual(screen.cursor, (1, 5))

    def test_the_command_tail_keeps_case_and_drops_extra_blanks(self):
        (screen,) = self.snapshots(1, "VUER    lines.txt  ", files={"LINES.TXT": LINES_TXT})
        self.assertPage(screen, LINES, 1, status("lines.txt", 24))

    def test_an_empty_file_is_one_empty_page_wholly_shown(self):
        keys = [special("Down")]
        (screen,) = self.snapshots(1, "VUER EMPTY.TXT", keys, files={"EMPTY.TXT": b""})
        self.assertPage(screen, [], 1, "-- Cannot Move Past End of File --")

    def test_pages_and_lines_move_through_the_bios_scroll_services(self):
        keys = ([SNAP] + typed(" ") + [SNAP] + [special("Down")] * 2 + [SNAP]
                + [special("Up"), SNAP] + [special("PgUp"), SNAP] + [control("c"), SNAP]
                + [special("Home"), SNAP] + typed("b"))
        first, screen, down, up, back, ctrl_c, home, refused = self.snapshots(
            8, "VUER LINES.TXT", keys, files={"LINES.TXT": LINES_TXT})
        self.assertPage(first, LINES, 1, status("LINES.TXT", 24))
        self.assertEqual(first.cursor, (9, 24), "just after the bottom line")
        self.assertPage(screen, LINES, 25, status("LINES.TXT", 48))
        self.assertPage(down, LINES, 27, status("LINES.TXT", 50))
        # Back a line leaves the engine after the new top line.
        self.assertPage(up, LINES, 26, status("LINES.TXT", 26))
        self.assertPage(back, LINES, 2, status("LINES.TXT", 25))
        # Ctrl-C is a command key from the BIOS, not a break.
        self.assertPage(ctrl_c, LINES, 26, status("LINES.TXT", 49))
        self.assertPage(home, LINES, 1, status("LINES.TXT", 24))
        self.assertPage(refused, LINES, 1, "-- Cannot Move Past Top of File --")
        # Only character bytes are written: every attribute stays 07h, and
        # column 80 stays blank.
        for screen in (first, down, up, refused):
            self.assertEqual(set(screen.attributes), {0x07})
            self.assertEqual({screen.cell(80, row) for row in range(1, 26)}, {0x20})

    def test_end_file_reads_to_the_last_block_and_back_lines_cross_blocks(self):
        # Lines of varying length, so that block boundaries fall inside lines.
        lines = ["Line %04d-%s" % (n, "abcdefghijklmnopqrstuvwxyz"[: n % 27]) for n in range(1, 1001)]
        keys = (typed("e") + [SNAP] + [special("PgUp")] * 20 + [SNAP] + [special("Up")] * 3 + [SNAP]
                + [special("End")] * 2)
        end, back, up, refused = self.snapshots(4, "VUER BIG.TXT", keys, files={"BIG.TXT": as_file(lines)})
        self.assertGreater(len(as_file(lines)), 3 * 8192)
        self.assertPage(end, lines, 977, status("BIG.TXT", 100))
        self.assertPage(back, lines, 497, status("BIG.TXT", figure_after(lines, 520)))
        self.assertPage(up, lines, 494, status("BIG.TXT", figure_after(lines, 494)))
        self.assertPage(refused, lines, 977, "-- Cannot Move Past End of File --")

    def test_search_finds_a_text_across_a_block_edge_and_marks_it(self):
        # 744 lines of 11 bytes, then a line whose "needle" crosses the
        # edge of the first block, then more lines; a second needle further on.
        lines = numbered_lines(744, width=4)
        head = len(as_file(lines))
        lines.append("x" * (8192 - head - 3) + "NEEDLE here")
        lines += numbered_lines(1000, width=4)[745:]
        lines[800] = "the needle again"
        keys = (typed("/needle\r") + [SNAP] + typed("/\r") + [SNAP] + typed("\\\r") + [SNAP]
                + typed("/zzzq\r"))
        first, second, back, absent = self.snapshots(4, "VUER EDGE.TXT", keys,
                                                     files={"EDGE.TXT": as_file(lines)})
        self.assertEqual(first.rows()[0], lines[744])
        self.assertEqual(second.rows()[0], "the needle again")
        self.assertEqual(back.rows()[0], lines[744])
        self.assertEqual(absent.rows()[:24], back.rows()[:24])
        self.assertEqual(absent.rows()[24], "-- Not Found: zzzq --")
        # The matches are in reverse video (70h), every other cell 07h.
        start = 8192 - head - 3
        for screen, column in ((first, start + 1), (second, 5)):
            marked = {(c, r) for r in range(1, 26) for c in range(1, 81)
                      if screen.attributes[(r - 1) * 80 + c - 1] == 0x70}
            self.assertEqual(marked, {(column + i, 1) for i in range(6)}, "\n" + str(screen))
            self.assertEqual(set(screen.attributes) - {0x70}, {0x07})

    def test_continuous_scroll_paces_itself_on_the_timer_to_the_end_and_back(self):
        # No key is waiting in the BIOS buffer, so each scroll runs on until
        # the file's end or top; the pause between lines is the timer tick.
        lines = numbered_lines(40)
        keys = [control("d")] + typed("1") + [SNAP] + [control("u")] + typed("1")
        end, top = self.snapshots(2, "VUER FORTY.TXT", keys, files={"FORTY.TXT": as_file(lines)})
        self.assertPage(end, lines, 17, status("FORTY.TXT", 100))
        self.assertPage(top, lines, 1, status("FORTY.TXT", figure_after(lines, 1)))

    def test_help_shows_the_keys_and_the_version_then_the_page_again(self):
        keys = typed("h") + [SNAP] + typed("x")
        help_screen, page = self.snapshots(2, "VUER LINES.TXT", keys, files={"LINES.TXT": LINES_TXT})
        self.assertEqual(help_screen.rows(), golden_rows("IBMHelpScreen.txt") + [
            "",
            "Press Any Key to Continue.",
            "", "",
            "-- " + VERSION + " --",
        ])
        self.assertEqual(help_screen.cursor, (1, 24))
        self.assertPage(page, LINES, 1, status("LINES.TXT", 24))

    def test_directory_lists_the_names_dos_finds_five_to_a_row(self):
        files = {"LINES.TXT": LINES_TXT, "SUB": None}
        names = ["ALPHA.TXT", "BETA.DOC", "GAMMA", "DELTA.C", "EPSILON.H", "ZETA.TXT"]
        for name in names:
            files["SUB/" + name] = b"x\r\n"
        keys = (typed("d") + typed("sub\\\r") + [SNAP] + typed(" ") + [SNAP]
                + typed("d") + typed("*.XYZ\r") + [SNAP] + typed(" ")
                + typed("d") + typed("Q:\r"))
        listing, page, none, no_drive = self.snapshots(4, "VUER LINES.TXT", keys, files=files)
        listed = []
        for row in listing.rows()[:24]:
            cells = [row[at:at + 16].rstrip() for at in range(0, 80, 16)]
            listed += [cell for cell in cells if cell]
        # Directory order is DOS's own; "." and ".." come with a subdirectory.
        self.assertEqual(sorted(listed), sorted(names + [".", ".."]), "\n" + str(listing))
        self.assertEqual(listing.rows()[1][:16].rstrip() != "", True, "the sixth name starts row 2")
        self.assertEqual(listing.row(25), "-- Press Any Key to Continue --")
        self.assertPage(page, LINES, 1, status("LINES.TXT", 24))
        self.assertEqual(none.rows()[:24], [""] * 24)
        self.assertEqual(none.row(25), "-- No File(s) Meet Specification.  Press Any Key to Continue --")
        self.assertEqual(no_drive.row(25), "-- No File(s) Meet Specification.  Press Any Key to Continue --")

    def test_files_switch_and_each_keeps_its_place(self):
        a = ["A line %d" % n for n in range(1, 61)]
        b = ["B line %d" % n for n in range(1, 11)]
        files = {"A.TXT": as_file(a), "B.TXT": as_file(b), "LINES.TXT": LINES_TXT}
        keys = (typed(" ") + typed("n") + [SNAP] + typed("n") + typed("y") + [SNAP]
                + typed("n") + typed("n") + typed("y") + [SNAP] + typed("n") + typed("y") + [SNAP]
                + typed("f") + typed("LINES.TXT\r") + [SNAP] + typed("f") + typed("CON\r"))
        offer, at_b, removed, back_at_a, new_file, refused = self.snapshots(
            6, "VUER A.TXT MISSING.TXT B.TXT", keys, files=files)
        self.assertEqual(offer.row(25), "-- Next File: MISSING.TXT   (Y/N) --")
        self.assertPage(at_b, b, 1, status("B.TXT", 100))
        self.assertEqual(removed.row(25), "-- Cannot Open MISSING.TXT.  Removing from File List. --")
        self.assertPage(back_at_a, a, 25, status("A.TXT", figure_after(a, 48)))
        self.assertPage(new_file, LINES, 1, status("LINES.TXT", 24))
        self.assertEqual(refused.row(25), "-- Cannot Open CON --")

    def test_quit_leaves_the_page_with_the_cursor_below_it(self):
        keys = typed(" ") + typed("q")
        (screen,) = self.snapshots(1, "VUER LINES.TXT", keys, files={"LINES.TXT": LINES_TXT})
        self.assertEqual(screen.rows(), LINES[25:48] + ["", ""])
        self.assertEqual(screen.cursor, (1, 24))

    def test_on_a_monochrome_adapter_the_page_goes_to_its_memory(self):
        (screen,) = self.snapshots(1, "VUER LINES.TXT", files={"LINES.TXT": LINES_TXT},
                                   machine="hercules")
        self.assertEqual(screen.mode, 7)
        self.assertPage(screen, LINES, 1, status("LINES.TXT", 24))

    def test_from_a_40_column_or_graphics_mode_the_viewer_sets_80_columns(self):
        for mode in (1, 4):
            with self.subTest(mode=mode):
                (screen,) = self.snapshots(1, "VUER LINES.TXT", files={"LINES.TXT": LINES_TXT},
                                           mode=mode)
                self.assertEqual(screen.mode, 2)
                self.assertPage(screen, LINES, 1, status("LINES.TXT", 24))

    def test_in_80_column_black_and_white_text_the_mode_is_kept(self):
        (screen,) = self.snapshots(1, "VUER LINES.TXT", files={"LINES.TXT": LINES_TXT}, mode=2)
        self.assertEqual(screen.mode, 2)
        self.assertPage(screen, LINES, 1, status("LINES.TXT", 24))


if __name__ == "__main__":
    unittest.main()
