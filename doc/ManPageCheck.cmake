# Formats a manual page with every groff warning turned on and fails on any
# warning or error.
#
#   cmake -DGROFF=groff -DPAGE=page.1 [-DOPTIONS=-rVd=1] -P ManPageCheck.cmake

execute_process(
  COMMAND ${GROFF} -t -man -ww -z ${OPTIONS} ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff -t -man -ww ${OPTIONS} ${PAGE} (status ${status}):\n${errors}")
endif()
