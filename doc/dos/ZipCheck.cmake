# Builds VUER.ZIP and checks it: the three files of the FreeDOS layout and
# nothing else, the manual and the LSM entry in CR LF lines of at most 79
# columns, and BIN/VUER.COM the program that was built.
#
#   cmake -DBUILD=build-folder -DZIP=VUER.ZIP -P ZipCheck.cmake

cmake_policy(SET CMP0007 NEW)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target vuer-zip
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building VUER.ZIP failed:\n${output}")
endif()

set(work ${BUILD}/doc/zip-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE names)
string(REPLACE "\n" ";" names "${names}")
list(FILTER names EXCLUDE REGEX "/$")
list(REMOVE_ITEM names "")
list(SORT names)
if(NOT names STREQUAL "APPINFO/VUER.LSM;BIN/VUER.COM;DOC/VUER/VUER.TXT")
  message(FATAL_ERROR "VUER.ZIP holds ${names}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${work})

file(READ ${BUILD}/platform/msdos/VUER.COM built HEX)
file(READ ${work}/BIN/VUER.COM packed HEX)
if(NOT built STREQUAL packed)
  message(FATAL_ERROR "BIN/VUER.COM is not the VUER.COM that was built")
endif()

# Read as hexadecimal, since a text read drops the carriage returns. In
# printable ASCII every byte is two digits below 8 and a hexadecimal digit,
# so "0d0a" can only be a CR LF.
string(REPEAT "[0-9a-f]" 160 eighty)
foreach(name APPINFO/VUER.LSM DOC/VUER/VUER.TXT)
  file(READ ${work}/${name} bytes HEX)
  string(REPLACE "0d0a" "\n" lines "${bytes}")
  if(NOT lines MATCHES "^(([2-7][0-9a-f])*\n)*$")
    message(FATAL_ERROR "${name} holds a byte that is not printable ASCII, or a line without CR LF")
  endif()
  if(lines MATCHES "${eighty}")
    message(FATAL_ERROR "${name} has a line longer than 79 columns")
  endif()
endforeach()
file(READ ${work}/DOC/VUER/VUER.TXT manual)
foreach(heading "NAME" "KEYS" "DIRECTORY LISTING" "INSTALLING")
  if(NOT manual MATCHES "\n${heading}\n")
    message(FATAL_ERROR "DOC/VUER/VUER.TXT has no ${heading} section")
  endif()
endforeach()
if(manual MATCHES "vuer-z100  |--help|TERM")
  message(FATAL_ERROR "DOC/VUER/VUER.TXT tells of the Linux programs' options")
endif()
message(STATUS "VUER.ZIP: ${names}")
