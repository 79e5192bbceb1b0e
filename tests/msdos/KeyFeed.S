/* KEYFEED.COM: a resident keyboard for testing a program in DOSBox.

   "KEYFEED" reads the key words (character in the low byte, scan code in the
   high byte, as INT 16h, AH = 00h returns them) from C:\KEYS.DAT, hooks
   INT 16h and stays resident. Each request for a key (AH = 00h or 10h) is
   answered with the next key of the file. When the keys are used up and one
   more is asked for, the handler first takes a snapshot of the text screen,
   C:\SCREENn.DAT: the 4000 bytes of video memory, then the BIOS cursor
   column and row (counted from 0) and the video mode byte. From then on it
   answers Enter and Q in turn, which ends the viewer from any of its states.
   The key word FFFFh in the file is no key: it takes a snapshot there and
   goes on with the next key. Snapshots are numbered from 0 in the order they
   are taken. A check for a key (AH = 01h or 11h) sees the keys of the file
   up to the next snapshot; everything else goes on to the BIOS.

   "KEYFEED /ASK" asks for one key and ends: run after a program has quit, it
   takes the screen that the program left. "KEYFEED /Mn" sets video mode n
   (one digit) and ends, so that a program can be started in another mode.

   The handler calls DOS to write the file. The viewer asks the BIOS for keys
   directly, not through DOS, so DOS is never entered twice. */

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        jmp     Install

        .equ    MaxKeys, 1024
        .equ    ScreenBytes, 4000
        .equ    SnapshotMark, 0xFFFF

OldInt16:       .word 0, 0              /* offset, segment */
KeyCount:       .word 0
KeyIndex:       .word 0
EndIndex:       .word 0
Dumped:         .byte 0
CursorAndMode:  .byte 0, 0, 0           /* column, row, mode */
EndKeys:        .word 0x1C0D, 0x1071    /* Enter, q */
DumpName:       .ascii "C:\\SCREEN"
DumpDigit:      .asciz "0.DAT"

Int16Handler:
        cmpb    $0x00, %ah
        je      Take
        cmpb    $0x10, %ah
        je      Take
        cmpb    $0x01, %ah
        je      Peek
        cmpb    $0x11, %ah
        je      Peek
Chain:
        ljmp    *%cs:OldInt16

Take:
        pushw   %ds
        pushw   %bx
        pushw   %cs
        popw    %ds
NextKey:
        movw    KeyIndex, %bx
        cmpw    KeyCount, %bx
        jae     Exhausted
        shlw    $1, %bx
        movw    Keys(%bx), %ax
        incw    KeyIndex
        cmpw    $SnapshotMark, %ax
        jne     1f
        call    DumpScreen
        jmp     NextKey
1:      popw    %bx
        popw    %ds
        iret
Exhausted:
        cmpb    $0, Dumped
        jne     1f
        call    DumpScreen
        movb    $1, Dumped
1:      movw    EndIndex, %bx
        andw    $1, %bx
        shlw    $1, %bx
        movw    EndKeys(%bx), %ax
        incw    EndIndex
        popw    %bx
        popw    %ds
        iret

/* A key of the file is waiting: ZF clear in the flags IRET takes back, and
   the key in AX. Once they are used up the BIOS answers. */
Peek:
        pushw   %ds
        pushw   %bx
        pushw   %cs
        popw    %ds
        movw    KeyIndex, %bx
        cmpw    KeyCount, %bx
        jae     2f
        shlw    $1, %bx
        movw    Keys(%bx), %ax
        cmpw    $SnapshotMark, %ax
        je      2f
        popw    %bx
        popw    %ds
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFBF, 6(%bp)         /* flags above BP, IP and CS: ZF = 0 */
        popw    %bp
        iret
2:      popw    %bx
        popw    %ds
        jmp     Chain

/* Writes video memory, cursor and mode to the next C:\SCREENn.DAT.
   DS = CS. */
DumpScreen:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %si
        pushw   %di
        pushw   %bp
        pushw   %es
        movb    $0x03, %ah              /* INT 10h, AH = 03h: cursor of page 0 */
        xorb    %bh, %bh
        int     $0x10
        movb    %dl, CursorAndMode
        movb    %dh, CursorAndMode+1
        movw    $0x0040, %ax
        movw    %ax, %es
        movb    %es:0x49, %al
        movb    %al, CursorAndMode+2
        movb    $0x3C, %ah              /* INT 21h, AH = 3Ch: create the file */
        xorw    %cx, %cx
        movw    $DumpName, %dx
        int     $0x21
        jc      9f
        movw    %ax, %bx
        movw    $0xB800, %ax
        cmpb    $7, CursorAndMode+2
        jne     3f
        movw    $0xB000, %ax
3:      pushw   %ds
        movw    %ax, %ds
        movb    $0x40, %ah              /* INT 21h, AH = 40h: write */
        movw    $ScreenBytes, %cx
        xorw    %dx, %dx
        int     $0x21
        popw    %ds
        movb    $0x40, %ah
        movw    $3, %cx
        movw    $CursorAndMode, %dx
        int     $0x21
        movb    $0x3E, %ah              /* INT 21h, AH = 3Eh: close */
        int     $0x21
9:      incb    DumpDigit
        popw    %es
        popw    %bp
        popw    %di
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ret

        .balign 2
Keys:   .space  2 * MaxKeys
ResidentEnd:

/* Everything below is dropped when the program stays resident. */
KeysName:       .asciz "C:\\KEYS.DAT"

Install:
        cld
        cmpb    $0, 0x80                /* no argument: install */
        je      1f
        cmpb    $'M', 0x83              /* " /Mn": set mode n */
        jne     0f
        movb    0x84, %al
        subb    $'0', %al
        xorb    %ah, %ah                /* INT 10h, AH = 00h: set the mode */
        int     $0x10
        jmp     9f
0:      xorb    %ah, %ah                /* any other: ask for a key */
        int     $0x16
9:      movw    $0x4C00, %ax
        int     $0x21

1:      movw    $0x3D00, %ax            /* INT 21h, AH = 3Dh: open for reading */
        movw    $KeysName, %dx
        int     $0x21
        jc      3f
        movw    %ax, %bx
        movb    $0x3F, %ah              /* INT 21h, AH = 3Fh: read */
        movw    $2 * MaxKeys, %cx
        movw    $Keys, %dx
        int     $0x21
        jc      2f
        shrw    $1, %ax
        movw    %ax, KeyCount
2:      movb    $0x3E, %ah
        int     $0x21

3:      movw    $0x3516, %ax            /* INT 21h, AH = 35h: the old vector */
        int     $0x21
        movw    %bx, OldInt16
        movw    %es, OldInt16+2
        movw    $0x2516, %ax            /* INT 21h, AH = 25h: hook INT 16h */
        movw    $Int16Handler, %dx
        int     $0x21
        movw    $ResidentEnd + 15, %dx  /* INT 21h, AH = 31h: stay resident */
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

        .section .note.GNU-stack,"",@progbits
