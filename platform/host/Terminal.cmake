# The host terminal: the real terminal through ncursesw, shared by both
# emulated machines.
set(CURSES_NEED_NCURSES TRUE)
set(CURSES_NEED_WIDE TRUE)
find_package(Curses REQUIRED)

add_library(vuer_host_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HostTerminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cp437.cpp)
vuer_host_code(vuer_host_terminal)
target_include_directories(vuer_host_terminal PRIVATE ${CURSES_INCLUDE_DIRS})
target_compile_options(vuer_host_terminal PRIVATE ${CURSES_CFLAGS})
target_compile_definitions(vuer_host_terminal PRIVATE _XOPEN_SOURCE_EXTENDED=1 NCURSES_WIDECHAR=1)
target_link_libraries(vuer_host_terminal PRIVATE ${CURSES_LIBRARIES})
