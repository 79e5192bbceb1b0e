// The program's version text and copyright notice, shown by the usage screen
// and on the status row of the help screen, and the usage screen's last line.
#pragma once

// Two trailing blanks separate the version from the notice.
constexpr char VersionText[] = "Vuer Version 1.2  ";

// At most 55 characters, so that the framed version message fits the 79
// columns the IBM PC shows.
constexpr char CopyrightNotice[] = "Copyright (C) 2026 The Vuer authors";

static_assert(sizeof(CopyrightNotice) - 1 <= 55, "the notice must fit the status row");

constexpr char UsageText[] = "Usage: Vuer filename1.ext [filename2.ext ...]";
