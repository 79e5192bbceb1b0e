# The emulated IBM PC: BIOS video and keyboard, DOS console, shown on the host
# terminal.
add_library(vuer_host_pc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EmulatedPc.cpp)
vuer_host_code(vuer_host_pc)
target_link_libraries(vuer_host_pc PUBLIC vuer_host_terminal)
