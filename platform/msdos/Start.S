/* The start-up routine of a tiny-model .COM program.

   DOS enters at offset 100h with CS = DS = ES = SS = the program segment
   prefix. The routine makes sure the whole 64 KiB segment is the program's,
   puts the stack at its top, clears bss, runs the static initialisers, hands
   over to ComMain and ends the program with its exit status (INT 21h,
   AH = 4Ch). The C++ code is 16-bit code with 32-bit operands (-m16): it
   calls and returns with 32-bit return addresses and addresses memory
   through 32-bit registers, so the upper halves of ESP and EBP must be 0. */

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cld
        /* PSP offset 2: the first segment beyond the memory DOS gave us. */
        movw    %cs, %ax
        movw    2, %bx
        subw    %ax, %bx
        cmpw    $0x1000, %bx
        jae     1f
        movw    $NoMemoryText, %dx
        movb    $0x09, %ah              /* INT 21h, AH = 09h: write a $-ended text */
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

1:      cli
        xorl    %esp, %esp
        movw    $ComStackTop, %sp
        sti
        xorl    %ebp, %ebp

        /* bss is not in the file: whatever lay in memory is there. */
        movw    $ComBssStart, %di
        movw    $ComBssEnd, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        /* The static initialisers, in order. */
        movw    $ComInitArrayStart, %si
2:      cmpw    $ComInitArrayEnd, %si
        jae     3f
        pushw   %si
        calll   *(%si)
        popw    %si
        addw    $4, %si
        jmp     2b

3:      calll   ComMain
        movb    $0x4C, %ah              /* INT 21h, AH = 4Ch: end with status AL */
        int     $0x21

/* Handlers the start-up code installs; DOS puts the previous ones back from
   the program segment prefix when the program ends. */

        /* INT 23h (Ctrl-C or Ctrl-Break seen by DOS): carry on, as though
           the key had not been pressed. */
        .globl  ComIgnoreBreak
ComIgnoreBreak:
        iret

        /* INT 24h (critical error, such as a drive that is not ready): fail
           the call (AL = 3, DOS 3.0 and later), so that it returns with the
           carry flag set instead of asking the user. */
        .globl  ComFailCriticalError
ComFailCriticalError:
        movb    $3, %al
        iret

NoMemoryText:
        .ascii  "Not enough memory\r\n$"
        .section .note.GNU-stack,"",@progbits
