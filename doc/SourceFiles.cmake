# vuer_source_files(<variable> <top> <build>): the files of the source tree
# at <top>, relative to it and sorted: every file git tracks (as it is in the
# work tree; a tracked file deleted there is left out), or, in a tree that is
# no git checkout, every file but those of the build folder <build> and of
# the folders that builds make at the top (build*, obj-*). What the DOS
# package carries as its sources, and what the Debian package is built from.

function(vuer_source_files variable top build)
  find_program(VUER_GIT git)
  set(files)
  if(VUER_GIT AND EXISTS ${top}/.git)
    execute_process(COMMAND ${VUER_GIT} -C ${top} ls-files
      RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "git ls-files in ${top} failed:\n${errors}")
    endif()
    string(REPLACE "\n" ";" listed "${listed}")
    foreach(file IN LISTS listed)
      if(NOT file STREQUAL "" AND EXISTS ${top}/${file} AND NOT IS_DIRECTORY ${top}/${file})
        list(APPEND files ${file})
      endif()
    endforeach()
  else()
    file(GLOB_RECURSE found RELATIVE ${top} ${top}/*)
    file(RELATIVE_PATH build_relative ${top} ${build})
    foreach(file IN LISTS found)
      if(NOT file MATCHES "^(build[^/]*|obj-[^/]*|\\.git)/" AND NOT file MATCHES "^${build_relative}/")
        list(APPEND files ${file})
      endif()
    endforeach()
  endif()
  if(NOT files)
    message(FATAL_ERROR "no source files found in ${top}")
  endif()
  list(SORT files)
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
