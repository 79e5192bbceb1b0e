# The emulated Z-100: its console on its own (no host terminal, for tests),
# and the machine around it, shown on the host terminal.
add_library(vuer_host_z100console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Z100Console.cpp
)
vuer_host_code(vuer_host_z100console)
