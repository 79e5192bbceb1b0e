# Fails when a .COM program holds a coprocessor (x87) instruction, so that the
# program runs on a 386 or 486SX that has none.
#
#   cmake -DOBJDUMP=objdump -DPROGRAM=VUER.COM -DELF=VUER.COM.elf -P CheckNoX87.cmake
#
# The program's code is its .text section (read from the linked ELF file),
# loaded at offset 100h; only that range is disassembled, as 16-bit code,
# because the tables and strings after it would decode as anything.

foreach(variable OBJDUMP PROGRAM ELF)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckNoX87: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -h ${ELF}
  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckNoX87: cannot read the sections of ${ELF}")
endif()
if(NOT headers MATCHES " \\.text +([0-9a-f]+) +([0-9a-f]+)")
  message(FATAL_ERROR "CheckNoX87: ${ELF} has no .text section")
endif()
set(size 0x${CMAKE_MATCH_1})
set(start 0x${CMAKE_MATCH_2})
math(EXPR stop "${start} + ${size}" OUTPUT_FORMAT HEXADECIMAL)

execute_process(
  COMMAND ${OBJDUMP} -D -b binary -m i386 -M i8086 --adjust-vma=0x100
          --start-address=${start} --stop-address=${stop} ${PROGRAM}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckNoX87: objdump cannot disassemble ${PROGRAM}")
endif()

# Every DOS program calls INT 21h; a listing without one was not decoded as
# the program's code, and finding no x87 in it would prove nothing.
if(NOT listing MATCHES "\tint +\\$0x21")
  message(FATAL_ERROR "CheckNoX87: no INT 21h in the code of ${PROGRAM}: not disassembled as 16-bit code")
endif()

# A line is "address:<TAB>bytes<TAB>mnemonic operands". x87 mnemonics all
# begin with f (fld, fistp, fnstcw, ...); wait is the coprocessor's
# synchronisation.
string(REGEX MATCHALL "\n *[0-9a-f]+:\t[^\t\n]*\t(f[a-z0-9]+|wait)( [^\n]*)?" found "${listing}")
# The count goes out first on a line of its own, under the program's file
# name: an error message is wrapped to the width of the output, and a long
# path would split it from the words around it.
if(found)
  list(LENGTH found count)
  list(SUBLIST found 0 10 shown)
  string(REPLACE ";" "" shown "${shown}")
  get_filename_component(name "${PROGRAM}" NAME)
  message(STATUS "${name} holds ${count} x87 instructions")
  message(FATAL_ERROR "${PROGRAM} holds ${count} x87 instructions, first:${shown}")
endif()
message(STATUS "${PROGRAM}: no x87 instruction in ${size} bytes of code")
