// The golden texts that screens are compared with: files in tests/support,
// one screen row a line, read alike by the C++ tests and by the DOSBox
// scenarios (tests/msdos/test_dosbox.py).
//
//   IBMHelpScreen.txt   rows 1 to 20 of the IBM PC help screen
//   Z100HelpScreen.txt  rows 1 to 20 of the Z-100 help screen
//   ZeroWidthUnicode14.txt  the characters of no width, from the Unicode database
#pragma once

#include <fstream>
#include <string>
#include <vector>

// The rows of the golden text file name, without their line ends; none when
// the file cannot be read.
inline std::vector<std::string> GoldenRows(const std::string& name) {
    std::ifstream in(std::string(VUER_GOLDEN_TEXT_DIR) + "/" + name);
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    return rows;
}
