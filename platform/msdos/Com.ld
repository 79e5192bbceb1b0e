/* A tiny-model .COM program: code, data, bss, heap and stack in one 64 KiB
   segment. DOS loads the file at offset 100h, behind the program segment
   prefix, with CS = DS = ES = SS; the start-up routine comes first. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Bytes kept for the stack at the top of the segment; the heap lies between
   the end of bss and the stack. */
ComStackSize = 0x2000;
ComSegmentEnd = 0x10000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .init_array : {
    ComInitArrayStart = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    ComInitArrayEnd = .;
  }
  .data : {
    *(.data .data.*)
  }
  ComImageEnd = .;
  .bss (NOLOAD) : ALIGN(4) {
    ComBssStart = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    ComBssEnd = .;
  }
  ComHeapStart = ComBssEnd;
  ComStackTop = ComSegmentEnd - 4;
  ComHeapEnd = ComSegmentEnd - ComStackSize;

  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
  }
}

ASSERT(ComHeapStart + 0x400 <= ComHeapEnd, "the program leaves too little of its 64 KiB segment for the heap")
