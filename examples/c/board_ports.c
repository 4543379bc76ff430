/* Counts the USB-IO boards, then writes a byte to port 0 of the first one and reads it back.
 *
 *   cc board_ports.c $(pkg-config --cflags --libs tessel) -o board_ports
 *   ./board_ports 0x5a
 */
#include <stdio.h>
#include <stdlib.h>

#include <tessel.h>

int main(int argc, char** argv) {
    const int32_t value = argc > 1 ? (int32_t)strtol(argv[1], NULL, 0) : 0x5A;
    if (uio_find(0, 0, 0, 0) != 0) {
        fprintf(stderr, "no USB-IO board found\n");
        return 1;
    }
    printf("boards: %d\n", -uio_getdevs(0, 0, 0, 0));

    int32_t read_back = 0;
    if (uio_out(0, value, 0, 0) != 0 || uio_inp(&read_back, 0, 0, 0) != 0) {
        fprintf(stderr, "the board did not answer\n");
        uio_free(0, 0, 0, 0);
        return 1;
    }
    printf("port 0: 0x%02x\n", (unsigned)read_back);
    uio_free(0, 0, 0, 0);
    return 0;
}
