# The program asks the C library for no locale: its glyphs' widths come from
# its own table (platform/host/terminal/HostGlyphWidths.cpp), so the locale's
# files are never mapped in.
#
#   cmake -DNM=nm -DPROGRAM=vuer-ibm -P CheckNoLocale.cmake

execute_process(COMMAND ${NM} -D --undefined-only ${PROGRAM} RESULT_VARIABLE status
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed:\n${errors}")
endif()
string(REGEX MATCHALL "[^\n]* (setlocale|newlocale|uselocale|nl_langinfo|wcwidth|wcswidth|mbrtowc|mbtowc|mbrlen|mblen|mbstowcs|wcrtomb|wctomb|wcstombs)(@[^\n]*)?\n"
       found "${symbols}")
if(found)
  string(JOIN "" found ${found})
  message(FATAL_ERROR "${PROGRAM} calls on the locale:\n${found}")
endif()
