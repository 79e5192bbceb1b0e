# Builds VUER.ZIP and checks it: the files of the FreeDOS layout and nothing
# else; the manual, the licence and the LSM entry in CR LF lines of at most
# 79 columns; the entry's fields as a package tool reads them; BIN/VUER.COM
# the program that was built; SOURCE/VUER/SOURCES.ZIP the source tree; and
# the package the same bytes when it is made again in another time zone,
# every file in it and in SOURCES.ZIP of the one time whose date the entry
# gives.
#
#   cmake -DBUILD=build-folder -DTOP=source-tree -DZIP=VUER.ZIP -DVERSION=1.2 -DPYTHON=python3
#         -P ZipCheck.cmake

cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target vuer-zip
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building VUER.ZIP failed:\n${output}")
endif()

set(work ${BUILD}/doc/zip-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# Made again a moment later, on a clock twelve hours off UTC (zip entries
# hold local times), every file staged afresh: the bytes do not change.
file(READ ${ZIP} first HEX)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=ZZZ-12 ${CMAKE_COMMAND} --build ${BUILD} --target vuer-zip
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building VUER.ZIP again failed:\n${output}")
endif()
file(READ ${ZIP} second HEX)
if(NOT first STREQUAL second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tvf ${ZIP} OUTPUT_VARIABLE listing)
  message(FATAL_ERROR "VUER.ZIP made twice from the same sources differs:\n${listing}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE names)
string(REPLACE "\n" ";" names "${names}")
list(FILTER names EXCLUDE REGEX "/$")
list(REMOVE_ITEM names "")
list(SORT names)
if(NOT names STREQUAL "APPINFO/VUER.LSM;BIN/VUER.COM;DOC/VUER/LICENSE.TXT;DOC/VUER/VUER.TXT;SOURCE/VUER/SOURCES.ZIP")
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
foreach(name APPINFO/VUER.LSM DOC/VUER/LICENSE.TXT DOC/VUER/VUER.TXT)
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

# The entry: Begin3, one field a line (a line that begins with blanks goes on
# the field before it), End; each field a package tool shows is there and
# not empty, the version the one built, the date a date, and the licence
# the one in LICENSE.
file(STRINGS ${work}/APPINFO/VUER.LSM entry)
list(GET entry 0 first)
list(GET entry -1 last)
if(NOT first STREQUAL "Begin3" OR NOT last STREQUAL "End")
  message(FATAL_ERROR "APPINFO/VUER.LSM does not run from Begin3 to End: ${first} ... ${last}")
endif()
list(REMOVE_AT entry 0 -1)
set(fields)
foreach(line IN LISTS entry)
  if(line MATCHES "^([A-Za-z-]+): +(.+)$")
    set(field ${CMAKE_MATCH_1})
    list(APPEND fields ${field})
    set(lsm_${field} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^ +[^ ]" AND field)
    string(STRIP "${line}" more)
    string(APPEND lsm_${field} " ${more}")
  else()
    message(FATAL_ERROR "APPINFO/VUER.LSM: not a field: \"${line}\"")
  endif()
endforeach()
foreach(field Title Version Entered-date Description Summary Keywords Author Maintained-by
              Primary-site Platforms Copying-policy)
  if(NOT field IN_LIST fields)
    message(FATAL_ERROR "APPINFO/VUER.LSM has no ${field} field")
  endif()
endforeach()
if(NOT lsm_Version STREQUAL VERSION)
  message(FATAL_ERROR "APPINFO/VUER.LSM gives version ${lsm_Version}, not ${VERSION}")
endif()
if(NOT lsm_Entered-date MATCHES "^20[0-9][0-9]-[01][0-9]-[0-3][0-9]$")
  message(FATAL_ERROR "APPINFO/VUER.LSM: Entered-date ${lsm_Entered-date} is no YYYY-MM-DD date")
endif()
file(STRINGS ${TOP}/LICENSE licence_title LIMIT_COUNT 1)
if(NOT lsm_Copying-policy STREQUAL "MIT" OR NOT licence_title STREQUAL "MIT License")
  message(FATAL_ERROR "APPINFO/VUER.LSM: Copying-policy ${lsm_Copying-policy}; LICENSE: ${licence_title}")
endif()
if(NOT lsm_Primary-site MATCHES "SOURCE.VUER.SOURCES\\.ZIP")
  message(FATAL_ERROR "APPINFO/VUER.LSM: Primary-site does not say where the package comes from")
endif()

# Every file of the package and of its sources carries one time, on the date
# the entry gives (the time comes from SOURCE_DATE_EPOCH or the changelog,
# never from the clock or the files).
execute_process(COMMAND ${PYTHON} -c [[
import io, sys, zipfile
outer = zipfile.ZipFile(sys.argv[1])
inner = zipfile.ZipFile(io.BytesIO(outer.read("SOURCE/VUER/SOURCES.ZIP")))
times = {"%04d-%02d-%02d %02d:%02d:%02d" % entry.date_time
         for archive in (outer, inner) for entry in archive.infolist()}
print(";".join(sorted(times)), end="")
]] ${ZIP} RESULT_VARIABLE status OUTPUT_VARIABLE times ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the times of VUER.ZIP cannot be read:\n${errors}")
endif()
list(LENGTH times count)
if(NOT count EQUAL 1 OR NOT times MATCHES "^${lsm_Entered-date} ")
  message(FATAL_ERROR "VUER.ZIP's files carry the times ${times}, not one time on ${lsm_Entered-date}")
endif()

# The licence is the tree's, in DOS lines.
file(READ ${TOP}/LICENSE licence)
file(READ ${work}/DOC/VUER/LICENSE.TXT packed_licence)
string(REPLACE "\r\n" "\n" packed_licence "${packed_licence}")
if(NOT packed_licence STREQUAL licence)
  message(FATAL_ERROR "DOC/VUER/LICENSE.TXT is not the tree's LICENSE")
endif()

# The sources: what VUER.COM and the Linux programs are built from (every
# file of core/, dos/, term/ and platform/), how (CMakeLists.txt) and under
# what licence, each as it is in the tree, and nothing of a build folder.
set(sources ${work}/sources)
file(MAKE_DIRECTORY ${sources})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work}/SOURCE/VUER/SOURCES.ZIP
  WORKING_DIRECTORY ${sources} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "SOURCE/VUER/SOURCES.ZIP cannot be unpacked:\n${errors}")
endif()
file(GLOB_RECURSE packed_sources RELATIVE ${sources} ${sources}/*)
file(GLOB_RECURSE tree_sources RELATIVE ${TOP}
  ${TOP}/core/* ${TOP}/dos/* ${TOP}/term/* ${TOP}/platform/*)
list(APPEND tree_sources CMakeLists.txt LICENSE)
foreach(file IN LISTS tree_sources)
  if(NOT file IN_LIST packed_sources)
    message(FATAL_ERROR "SOURCE/VUER/SOURCES.ZIP leaves out ${file}")
  endif()
  file(READ ${TOP}/${file} original HEX)
  file(READ ${sources}/${file} packed HEX)
  if(NOT packed STREQUAL original)
    message(FATAL_ERROR "SOURCE/VUER/SOURCES.ZIP holds another ${file} than the tree")
  endif()
endforeach()
file(RELATIVE_PATH build_relative ${TOP} ${BUILD})
foreach(file IN LISTS packed_sources)
  if(file MATCHES "^(build[^/]*|obj-[^/]*|\\.git)/" OR file MATCHES "^${build_relative}/")
    message(FATAL_ERROR "SOURCE/VUER/SOURCES.ZIP holds ${file}, which is no source")
  endif()
endforeach()
list(LENGTH packed_sources packed_count)
message(STATUS "VUER.ZIP: ${names}; SOURCES.ZIP: ${packed_count} files")
