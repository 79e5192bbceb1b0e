# Packs the source tree (../SourceFiles.cmake says which files) into
# SOURCES.ZIP, the sources of the DOS package. Paths start at the top of the
# tree (core/Main.cpp); every file carries the time EPOCH (PackZip.py).
#
#   cmake -DTOP=source-tree -DBUILD=build-folder "-DPACK_ZIP=python3;PackZip.py" -DEPOCH=seconds
#         -DOUTPUT=SOURCES.ZIP -P SourcesZip.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../SourceFiles.cmake)
vuer_source_files(files ${TOP} ${BUILD})

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(list_file ${output_dir}/SOURCES.LST)
string(REPLACE ";" "\n" lines "${files}")
file(WRITE ${list_file} "${lines}\n")
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${PACK_ZIP} ${OUTPUT} ${EPOCH} ${TOP} --files-from ${list_file}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE ${list_file})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packing the sources into ${OUTPUT} failed:\n${errors}")
endif()
