# The emulated Z-100: its console on its own (no host terminal, for tests),
# and the machine around it, shown on the host terminal.
add_library(vuer_host_z100console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Z100Console.cpp
)
vuer_host_code(vuer_host_z100console)

# The machine needs the host terminal for its screen and keys.
if(TARGET vuer_host_terminal)
  add_library(vuer_host_z100 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/EmulatedZ100.cpp
  )
  vuer_host_code(vuer_host_z100)
  target_link_libraries(vuer_host_z100 PUBLIC vuer_host_z100console vuer_host_terminal)
endif()
