# The program carries none of the C++ runtime's demangler, which only the
# runtime's verbose terminate handler calls: platform/host/Terminate.cpp
# takes that handler's place, and the link leaves out what nothing calls.
#
#   cmake -DNM=nm -DPROGRAM=vuer-ibm -P CheckNoDemangler.cmake

execute_process(COMMAND ${NM} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE symbols
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed:\n${errors}")
endif()
string(REGEX MATCHALL "[^\n]* (__cxa_demangle|d_print_comp[a-z_]*|d_demangle[a-z_.0-9]*)\n"
       found "${symbols}")
if(found)
  string(JOIN "" found ${found})
  message(FATAL_ERROR "${PROGRAM} holds the runtime's demangler:\n${found}")
endif()
