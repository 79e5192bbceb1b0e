# The program holds (or, with -D --undefined-only, asks a shared library
# for) none of the symbols that SYMBOLS matches; WHAT says in the failure
# what they would mean. Two checks use it:
#  - no C++ demangler, which only the runtime's verbose terminate handler
#    calls: platform/host/Terminate.cpp takes that handler's place, and the
#    link leaves out what nothing calls;
#  - no locale from the C library: the glyphs' widths come from the program's
#    own table (platform/host/terminal/HostGlyphWidths.cpp), so the locale's
#    files are never mapped in.
#
#   cmake -DNM=nm -DPROGRAM=vuer-ibm "-DNM_OPTIONS=-D --undefined-only"
#         "-DSYMBOLS=setlocale|nl_langinfo" "-DWHAT=calls on the locale"
#         -P CheckNoSymbols.cmake

separate_arguments(options UNIX_COMMAND "${NM_OPTIONS}")
execute_process(COMMAND ${NM} ${options} ${PROGRAM} RESULT_VARIABLE status
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed:\n${errors}")
endif()
string(REGEX MATCHALL "[^\n]* (${SYMBOLS})(@[^\n]*)?\n" found "${symbols}")
if(found)
  string(JOIN "" found ${found})
  message(FATAL_ERROR "${PROGRAM} ${WHAT}:\n${found}")
endif()
