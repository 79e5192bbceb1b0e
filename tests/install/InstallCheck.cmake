# Installs the build into a scratch prefix and checks what lands there: the
# two programs (and that they answer --version), the manual page of each,
# the documents, and VUER.COM when it was built.
#
#   cmake -DBUILD=build-folder -DPREFIX=scratch [-DVUER_COM=ON] -P InstallCheck.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
  bin/vuer-ibm bin/vuer-z100
  share/doc/vuer/README.md share/doc/vuer/README.msdos.md share/doc/vuer/copyright)
if(VUER_COM)
  list(APPEND expected share/vuer/VUER.COM)
endif()
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "cmake --install left out ${file}")
  endif()
endforeach()

# Each program's manual page, compressed or not; vuer-z100's leads to the
# page of both.
foreach(program vuer-ibm vuer-z100)
  file(GLOB page ${PREFIX}/share/man/man1/${program}.1 ${PREFIX}/share/man/man1/${program}.1.gz)
  if(NOT page)
    message(FATAL_ERROR "cmake --install left out the manual page of ${program}")
  endif()
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${page} leads nowhere")
  endif()
  execute_process(COMMAND ${PREFIX}/bin/${program} --version
    RESULT_VARIABLE status OUTPUT_VARIABLE version)
  if(NOT status EQUAL 0 OR NOT version MATCHES "^Vuer Version ")
    message(FATAL_ERROR "the installed ${program} answers --version with ${status}: ${version}")
  endif()
endforeach()
message(STATUS "installed into ${PREFIX}: ${expected} and the manual pages")
