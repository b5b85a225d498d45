# A tiny big-endian MIPS program for the demonstration factory's download
# elements: it walks a lit LED across the eight outputs of a memory-mapped
# port and starts over. The build turns it into an ELF file, a raw binary and
# an Intel HEX file, which the demo database carries as attachments.
        .set noreorder
        .text
        .globl _start
_start:
        lui   $t0, 0xbf80
        li    $t1, 1
walk:   sw    $t1, 0($t0)
        sll   $t1, $t1, 1
        andi  $t1, $t1, 0xff
        bnez  $t1, walk
        nop
        b     _start
        nop
banner: .asciiz "Ostrel demo monitor"
