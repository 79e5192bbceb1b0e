# Builds the Debian package as a user would from a clean checkout
# (dpkg-buildpackage -us -uc -b in a copy of the source tree), checks it with
# lintian, which must report no error and no warning, and checks what it
# holds: both programs, linked against the shared terminfo library and
# answering --version from the unpacked package, the manual page and
# vuer-z100's link to it, the documents; and, when the build makes VUER.COM,
# the package vuer-dos, for every architecture, with that VUER.COM and the
# DOS notes.
#
#   cmake -DTOP=source-tree -DBUILD=build-folder -DVERSION=1.2 [-DVUER_COM=ON]
#         -DDPKG_BUILDPACKAGE=... -DLINTIAN=... -P PackageCheck.cmake

cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/../../doc/SourceFiles.cmake)

set(work ${BUILD}/package-check)
set(tree ${work}/vuer-${VERSION})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${tree})
vuer_source_files(files ${TOP} ${BUILD})
foreach(file IN LISTS files)
  get_filename_component(folder ${tree}/${file} DIRECTORY)
  file(COPY ${TOP}/${file} DESTINATION ${folder})
endforeach()

# The package build's output goes to a log: it is long, and only its end
# tells what went wrong.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_OPTIONS=parallel=${cores}
                        ${DPKG_BUILDPACKAGE} -us -uc -b
  WORKING_DIRECTORY ${tree} RESULT_VARIABLE status
  OUTPUT_FILE ${work}/build.log ERROR_FILE ${work}/build.log)
if(NOT status EQUAL 0)
  file(STRINGS ${work}/build.log log)
  list(LENGTH log length)
  math(EXPR from "${length} - 40")
  if(from LESS 0)
    set(from 0)
  endif()
  list(SUBLIST log ${from} 40 tail)
  list(JOIN tail "\n" tail)
  message(FATAL_ERROR "dpkg-buildpackage -us -uc -b failed (${work}/build.log):\n${tail}")
endif()

file(GLOB changes ${work}/vuer_${VERSION}_*.changes)
file(GLOB deb ${work}/vuer_${VERSION}_*.deb)
if(NOT changes OR NOT deb)
  message(FATAL_ERROR "dpkg-buildpackage made no vuer_${VERSION}_*.changes and .deb in ${work}")
endif()
file(GLOB dos_debs ${work}/vuer-dos_*.deb)
set(dos_deb ${work}/vuer-dos_${VERSION}_all.deb)
if(VUER_COM AND NOT dos_debs STREQUAL dos_deb)
  message(FATAL_ERROR "dpkg-buildpackage made ${dos_debs}, not ${dos_deb}")
elseif(NOT VUER_COM AND dos_debs)
  message(FATAL_ERROR "dpkg-buildpackage made ${dos_debs}, but this build makes no VUER.COM")
endif()

# lintian over everything the build made (the packages, the debug symbols,
# the build information). Info and pedantic tags are shown, not failed on.
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info --pedantic ${changes}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
# As root (as in CI) lintian says that it would rather not be.
string(REPLACE "running with root privileges is not recommended!\n" "" report "${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian finds errors or warnings in ${changes}:\n${report}")
endif()
if(NOT report STREQUAL "")
  message(STATUS "lintian, info and pedantic tags:\n${report}")
endif()

execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE contents RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot list ${deb}")
endif()
# package_holds(<deb> <contents> <entry>...): each entry is in the listing.
function(package_holds deb contents)
  foreach(entry IN LISTS ARGN)
    string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" pattern "${entry}")
    if(NOT contents MATCHES " ${pattern}\n")
      message(FATAL_ERROR "${deb} holds no ${entry}:\n${contents}")
    endif()
  endforeach()
endfunction()
package_holds(${deb} "${contents}"
  ./usr/bin/vuer-ibm ./usr/bin/vuer-z100 ./usr/share/man/man1/vuer-ibm.1.gz
  "./usr/share/man/man1/vuer-z100.1.gz -> vuer-ibm.1.gz"
  ./usr/share/doc/vuer/README.md.gz ./usr/share/doc/vuer/changelog.gz ./usr/share/doc/vuer/copyright)
# VUER.COM and its notes are vuer-dos's alone.
if(contents MATCHES "VUER\\.COM|README\\.msdos")
  message(FATAL_ERROR "${deb} holds what the package vuer-dos is for:\n${contents}")
endif()

# vuer-dos: VUER.COM, the same bytes as the build of the tree made (it owes
# nothing to the architecture or the package build's flags), the DOS notes
# as its README, for all architectures and depending on nothing.
if(VUER_COM)
  execute_process(COMMAND dpkg-deb --contents ${dos_deb} OUTPUT_VARIABLE dos_contents)
  package_holds(${dos_deb} "${dos_contents}"
    ./usr/share/vuer/VUER.COM ./usr/share/doc/vuer-dos/README.md.gz
    ./usr/share/doc/vuer-dos/changelog.gz ./usr/share/doc/vuer-dos/copyright)
  execute_process(COMMAND dpkg-deb --field ${dos_deb} Architecture Depends OUTPUT_VARIABLE fields)
  if(NOT fields MATCHES "^Architecture: all\n" OR fields MATCHES "Depends: [^\n]*[a-z]")
    message(FATAL_ERROR "${dos_deb} is not for all architectures without dependencies:\n${fields}")
  endif()
  execute_process(COMMAND dpkg-deb --extract ${dos_deb} ${work}/unpacked-dos)
  file(READ ${work}/unpacked-dos/usr/share/vuer/VUER.COM packed HEX)
  file(READ ${BUILD}/platform/msdos/VUER.COM built HEX)
  if(NOT packed STREQUAL built)
    message(FATAL_ERROR "${dos_deb} holds another VUER.COM than ${BUILD}/platform/msdos/VUER.COM")
  endif()
endif()

# Terminfo comes from the system's shared library: the package depends on
# it, and the unpacked programs run with it.
execute_process(COMMAND dpkg-deb --field ${deb} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "(^|, )libtinfo6")
  message(FATAL_ERROR "${deb} does not depend on the shared terminfo library: Depends: ${depends}")
endif()
execute_process(COMMAND dpkg-deb --extract ${deb} ${work}/unpacked)
foreach(program vuer-ibm vuer-z100)
  execute_process(COMMAND ${work}/unpacked/usr/bin/${program} --version
    RESULT_VARIABLE status OUTPUT_VARIABLE version)
  if(NOT status EQUAL 0 OR NOT version MATCHES "^Vuer Version ${VERSION} ")
    message(FATAL_ERROR "the packaged ${program} answers --version with ${status}: ${version}")
  endif()
endforeach()
string(STRIP "${depends}" depends)
message(STATUS "${deb}: lintian clean; Depends: ${depends}")
