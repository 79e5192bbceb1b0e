# The time the packages record (PackageDate.cmake), on changelogs made here:
# the newest entry's date in its own zone, taken to UTC across a day, a
# month and a leap day; SOURCE_DATE_EPOCH before the changelog; and a
# changelog without a date, or a SOURCE_DATE_EPOCH that is no number,
# refused with a message instead of a made-up time.
#
#   cmake -DWORK=folder -P PackageDateCheck.cmake

if(DEFINED CHANGELOG)
  # One case, in a process of its own (a refusal ends the process).
  include(${CMAKE_CURRENT_LIST_DIR}/PackageDate.cmake)
  vuer_package_epoch(epoch ${CHANGELOG})
  vuer_epoch_date(date ${epoch})
  message(NOTICE "${epoch} ${date}")
  return()
endif()

# trailer date | SOURCE_DATE_EPOCH ("-": unset) | seconds and UTC date, or "refused"
set(cases
  "Thu, 24 Dec 2026 12:00:00 +0000|-|1798113600 2026-12-24"
  "Mon, 29 Feb 2028 23:59:59 -0130|-|1835486999 2028-03-01"
  "Tue, 01 Mar 2016 00:30:00 +0100|-|1456788600 2016-02-29"
  "Sat, 01 Jan 2000 09:08:07 +0000|-|946717687 2000-01-01"
  "Thu, 24 Dec 2026 12:00:00 +0000|86399|86399 1970-01-01"
  "Thu, 24 Dec 2026 12:00:00 +0000|1798113600x|refused"
  "Thu, 24 December 2026 12:00:00 +0000|-|refused"
  "Thu, 24 Dec 2026|-|refused")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(changelog ${WORK}/changelog)
set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 trailer_date)
  list(GET fields 1 source_date_epoch)
  list(GET fields 2 expected)
  file(WRITE ${changelog} "vuer (1.2) unstable; urgency=medium\n\n  * A change.\n\n"
                          " -- The Vuer developers <vuer@example.org>  ${trailer_date}\n\n"
                          "vuer (1.1) unstable; urgency=medium\n\n  * An older change.\n\n"
                          " -- The Vuer developers <vuer@example.org>  Mon, 01 Jun 2026 08:00:00 +0000\n")
  if(source_date_epoch STREQUAL "-")
    set(environment --unset=SOURCE_DATE_EPOCH)
  else()
    set(environment SOURCE_DATE_EPOCH=${source_date_epoch})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                          ${CMAKE_COMMAND} -DCHANGELOG=${changelog} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake wraps its messages: the words are compared, not the lines.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(STRIP "${output}" output)
  if(expected STREQUAL "refused")
    if(status EQUAL 0 OR NOT output MATCHES "(without a date|is no date|not a count of seconds)")
      list(APPEND failures "\"${trailer_date}\", SOURCE_DATE_EPOCH ${source_date_epoch}: "
                           "not refused with a reason (${status}): ${output}\n")
    endif()
  elseif(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    list(APPEND failures "\"${trailer_date}\", SOURCE_DATE_EPOCH ${source_date_epoch}: "
                         "\"${output}\", not \"${expected}\"\n")
  endif()
endforeach()
if(failures)
  string(JOIN "" failures ${failures})
  message(FATAL_ERROR "the packages' time:\n${failures}")
endif()
