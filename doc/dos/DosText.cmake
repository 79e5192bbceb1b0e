# Makes the DOS user's manual VUER.TXT from the manual page: formatted for
# DOS (-rVd=1) as plain ASCII no wider than 78 columns, overstrikes taken
# out, and with CR LF line ends. Fails when a line would still be wider than
# 79 columns or a byte is not printable ASCII.
#
#   cmake -DGROFF=groff -DCOL=col -DPAGE=vuer-ibm.1 -DOUTPUT=VUER.TXT -P DosText.cmake

execute_process(
  COMMAND ${GROFF} -t -man -Tascii -P-c -rVd=1 -rLL=78n -rcR=1 ${PAGE}
  COMMAND ${COL} -bx
  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "formatting ${PAGE} for DOS failed:\n${errors}")
endif()

# Blank lines at the top and the bottom are the page's margins; runs of more
# than one blank line are squeezed to one.
string(REGEX REPLACE "^\n+" "" text "${text}")
string(REGEX REPLACE "\n+$" "\n" text "${text}")
string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")

string(REGEX MATCH "[^\n -~]" stray "${text}")
if(NOT stray STREQUAL "")
  message(FATAL_ERROR "${PAGE} gives a byte that is not printable ASCII in the DOS text")
endif()
string(REPEAT "[^\n]" 80 eighty)
string(REGEX MATCH "${eighty}[^\n]*" wide "${text}")
if(NOT wide STREQUAL "")
  message(FATAL_ERROR "${PAGE} gives a line wider than 79 columns in the DOS text: ${wide}")
endif()

string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
