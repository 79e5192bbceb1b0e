# The MS-DOS services other than the console, over POSIX.
add_library(vuer_host_dos STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HostDos.cpp
)
vuer_host_code(vuer_host_dos)
