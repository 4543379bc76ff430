/* Counts the USB-IO boards, then writes a byte to port 0 of the first one and reads it back.
 *
 *   cc board_ports.c $(pkg-config --cflags --libs tessel) -o board_ports
 *   ./board_ports 0x5a
 *   ./board_ports --lock /dev/hidraw3 0x5a
 *
 * With --lock it first takes the board for itself, as morvel-lcd, its feed and LCDd's
 * module do: an exclusive flock on the board's hidraw node (the path `morvel-lcd list`
 * prints), waiting up to 5 seconds while another program holds it, then exit 4. The
 * library takes no lock of its own, so without it this program's writes land between
 * theirs.
 */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <tessel.h>

/* The descriptor that holds the lock, open until the program ends; -1 when it could not
 * open the node, -2 when another program kept the board for the whole wait. */
static int take_board(const char* node, int wait_ms) {
    const int fd = open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    /* Read-only, and never read: the descriptor only carries the lock. */
    const struct timespec pause = {0, 20 * 1000000L};
    for (int waited = 0;; waited += 20) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return fd;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int reason = errno;
            close(fd);
            errno = reason;
            return -1;
        }
        if (waited >= wait_ms) {
            close(fd);
            return -2;
        }
        nanosleep(&pause, NULL);
    }
}

int main(int argc, char** argv) {
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "--lock") == 0) {
        const char* node = argv[arg + 1];
        const int held = take_board(node, 5000);
        if (held == -1) {
            fprintf(stderr, "cannot lock %s: %s\n", node, strerror(errno));
            return 1;
        }
        if (held == -2) {
            fprintf(stderr, "the board is in use by another program\n");
            return 4;
        }
        arg += 2;
    }
    const int32_t value = arg < argc ? (int32_t)strtol(argv[arg], NULL, 0) : 0x5A;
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
