# Packs the source tree (../SourceFiles.cmake says which files) into
# SOURCES.ZIP, the sources of the DOS package. Paths start at the top of the
# tree (core/Main.cpp).
#
#   cmake -DTOP=source-tree -DBUILD=build-folder -DOUTPUT=SOURCES.ZIP -P SourcesZip.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../SourceFiles.cmake)
vuer_source_files(files ${TOP} ${BUILD})

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(list_file ${output_dir}/SOURCES.LST)
string(REPLACE ";" "\n" lines "${files}")
file(WRITE ${list_file} "${lines}\n")
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip --files-from=${list_file}
  WORKING_DIRECTORY ${TOP} RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE ${list_file})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packing the sources into ${OUTPUT} failed:\n${errors}")
endif()
