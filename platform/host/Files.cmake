# The platform's file I/O and heap, over POSIX.
add_library(vuer_host_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HostFiles.cpp
)
vuer_host_code(vuer_host_files)
