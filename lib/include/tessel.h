/* tessel: access to USB-IO boards over HID.
 *
 * Six functions, four 32-bit arguments each. Windows: tessel.dll; on x86 stdcall, exported
 * as _uio_find@16 and so on; on x64, which has one calling convention (TESSEL_CALL changes
 * nothing there), exported as uio_find and so on. Linux: libtessel.so.1, the C calling
 * convention, over hidapi.
 * Results: 0 is success; -1 and -2 are failures; uio_getdevs returns the number of boards negated.
 * Arguments a function does not use are ignored. Calls must come one at a time.
 */
#ifndef TESSEL_H
#define TESSEL_H

#include <stdint.h>

#if defined(_WIN32)
#define TESSEL_CALL __stdcall
#else
#define TESSEL_CALL
#endif

#ifdef __cplusplus
#define TESSEL_NOTHROW noexcept
extern "C" {
#else
#define TESSEL_NOTHROW
#endif

/* Binds the HID stack (hid.dll; hidapi on Linux) and opens every supported board:
 * 0 found, -1 binding failed, -2 none found. */
int32_t TESSEL_CALL uio_find(int32_t, int32_t, int32_t, int32_t) TESSEL_NOTHROW;
/* The number of boards in the table, negated. */
int32_t TESSEL_CALL uio_getdevs(int32_t, int32_t, int32_t, int32_t) TESSEL_NOTHROW;
/* Selects the board that transfers address; an index outside the table is ignored. Always 0. */
int32_t TESSEL_CALL uio_seldev(int32_t index, int32_t, int32_t, int32_t) TESSEL_NOTHROW;
/* Closes every board and releases the HID stack. Always 0. */
int32_t TESSEL_CALL uio_free(int32_t, int32_t, int32_t, int32_t) TESSEL_NOTHROW;

/* Writes the low byte of value: a plain write to port (bit 0) when extended is 0,
 * else an extended write with code (bits 0 and 1 of port). 0 written, -1 not written. */
int32_t TESSEL_CALL uio_out(int32_t port, int32_t value, int32_t extended, int32_t) TESSEL_NOTHROW;
/* Reads a byte into *value_out, as uio_out picks the port or extended code.
 * 0 delivered, -1 request not written, -2 reply not read (on Linux also: none within a
 * second); *value_out is untouched on failure. */
int32_t TESSEL_CALL uio_inp(int32_t* value_out, int32_t port, int32_t extended, int32_t) TESSEL_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif
