# vuer_package_epoch(<variable> <changelog>): the time, in seconds since
# 1970-01-01 00:00 UTC, that the packages record as the time of every file
# they hold and as their date, so that two builds of the same sources give
# the same bytes whatever the clock says: SOURCE_DATE_EPOCH where it is set
# (dpkg-buildpackage sets it from the changelog), else the date of the
# newest entry of <changelog>, a Debian changelog (its line
# " -- Name <address>  Thu, 24 Dec 2026 12:00:00 +0000").
#
# vuer_epoch_date(<variable> <epoch>): that time as a UTC date, YYYY-MM-DD.

set(vuer_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

function(vuer_package_epoch variable changelog)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a count of seconds")
    endif()
    set(${variable} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(date "[A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])")
  set(time "([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])")
  if(NOT trailer MATCHES "^ -- .*>  ${date} ${time}$")
    message(FATAL_ERROR "${changelog}: its newest entry ends without a date: \"${trailer}\"")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(month_name ${CMAKE_MATCH_2})
  set(year ${CMAKE_MATCH_3})
  set(hour ${CMAKE_MATCH_4})
  set(minute ${CMAKE_MATCH_5})
  set(second ${CMAKE_MATCH_6})
  set(sign ${CMAKE_MATCH_7})
  set(zone_hours ${CMAKE_MATCH_8})
  set(zone_minutes ${CMAKE_MATCH_9})
  # Leading zeros are taken off, so that no number reads as octal.
  foreach(number day hour minute second zone_hours zone_minutes)
    string(REGEX REPLACE "^0([0-9])$" "\\1" ${number} "${${number}}")
  endforeach()
  list(FIND vuer_months ${month_name} month)
  if(month EQUAL -1 OR day LESS 1 OR day GREATER 31 OR hour GREATER 23 OR minute GREATER 59
     OR second GREATER 60 OR year LESS 1970)
    message(FATAL_ERROR "${changelog}: the date of its newest entry is no date: \"${trailer}\"")
  endif()
  math(EXPR month "${month} + 1")
  # Days from 1970-01-01 to the date, counting years from March so that
  # the leap day comes last.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR of_era "${year} - ${era} * 400")
  math(EXPR of_year "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${of_era} * 365 + ${of_era} / 4 - ${of_era} / 100 + ${of_year} - 719468")
  # The time is the entry's local time, ahead of UTC by its zone.
  math(EXPR zone "${zone_hours} * 3600 + ${zone_minutes} * 60")
  if(sign STREQUAL "-")
    math(EXPR zone "0 - ${zone}")
  endif()
  math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - ${zone}")
  set(${variable} ${epoch} PARENT_SCOPE)
endfunction()

# string(TIMESTAMP) gives the time of SOURCE_DATE_EPOCH where it is set, so
# the variable is set for the moment and put back as it was.
function(vuer_epoch_date variable epoch)
  set(was_set OFF)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(was_set ON)
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP date "%Y-%m-%d" UTC)
  if(was_set)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${variable} ${date} PARENT_SCOPE)
endfunction()
