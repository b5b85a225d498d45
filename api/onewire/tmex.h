/* The 1-Wire driver API of libibfs32.so: sessions on an adapter port, the
 * device search, addressing a device by its ROM code, page reads and EPROM
 * programming. The device layer finds these functions with dlsym, so any
 * library exporting the same names and types can stand in for this one. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TM_EXPORT __attribute__((visibility("default")))

/* Size of the state buffer every call that takes one is handed; the driver
 * keeps its search position there. */
#define TM_STATE_BUFFER_SIZE 15360

/* Memory selectors of TMExtendedReadPage and TMProgramByte. */
#define TM_MEMORY_DATA 0
#define TM_MEMORY_STATUS 1

/* Negative results. */
#define TM_ERROR_NO_PORT (-1)         /* no such port, or its state cannot be read */
#define TM_ERROR_BAD_SESSION (-2)     /* the handle names no open session */
#define TM_ERROR_NO_DEVICE (-3)       /* no current device, or it left the bus */
#define TM_ERROR_BAD_ARGUMENT (-4)    /* null pointer, page or address out of range */
#define TM_ERROR_READ_FAILED (-5)     /* the page could not be read */
#define TM_ERROR_PROGRAM_FAILED (-6)  /* the programming pulse did not take */
#define TM_ERROR_VERIFY_FAILED (-7)   /* the memory reads back other than written */
#define TM_ERROR_STATE_NOT_SAVED (-8) /* the change could not be kept; nothing changed */
#define TM_ERROR_INTERNAL (-9)        /* the driver failed inside */

typedef int32_t TMSessionHandle;

/* Gives the configured default port. Greater than 0 when one is configured;
 * otherwise 0 and both outputs untouched. */
TM_EXPORT int16_t TMReadDefaultPort(int16_t* portNumber, int16_t* portType);

/* Opens the port for this process. Greater than 0 on success; 0 while the
 * port is in use or cannot be opened now; negative when there is no such
 * port. reserved is passed as null and not used. */
TM_EXPORT TMSessionHandle TMExtendedStartSession(int16_t portNumber, int16_t portType,
                                                 void* reserved);

/* Resets the bus. 1 on success. */
TM_EXPORT int16_t TMSetup(TMSessionHandle session);

/* Start and continue the device search; 1 while a device is found, which
 * becomes the current device; 0 at the end. */
TM_EXPORT int16_t TMFirst(TMSessionHandle session, void* state);
TM_EXPORT int16_t TMNext(TMSessionHandle session, void* state);

/* rom holds eight ROM bytes, one per 16-bit word, family code first. With
 * rom[0] == 0, fills rom with the current device's code; otherwise makes the
 * device with that code the current one. 1 on success, 0 when no device on
 * the bus has that code. */
TM_EXPORT int16_t TMRom(TMSessionHandle session, void* state, int16_t* rom);

/* Reads one page of the current device into buffer, which must hold 32
 * bytes: data pages 0 to 3 (32 bytes) or status memory page 0 (8 bytes).
 * The number of bytes read, negative on error. */
TM_EXPORT int16_t TMExtendedReadPage(TMSessionHandle session, void* state, int16_t page,
                                     uint8_t* buffer, int16_t memory);

/* Programs length bytes of the current device's data memory from address
 * on. Programming only clears bits: each stored byte becomes stored AND new.
 * programMode is the programming mode byte (8). length when the memory
 * holds exactly the given bytes afterwards, negative otherwise. */
TM_EXPORT int16_t TMProgramBlock(TMSessionHandle session, void* state, uint8_t* buffer,
                                 int16_t length, int16_t address, uint8_t* programMode);

/* Programs one byte of the current device's data or status memory. Status
 * address 7 is static RAM holding the switch flip-flops: its bits 6 to 0
 * take the value as given, bit 7 (supply indication) is read-only. Every
 * other address is EPROM and only clears bits. *result receives the byte
 * stored afterwards; the result is that byte, negative on error. reserved
 * is passed as 0 and not used. */
TM_EXPORT int16_t TMProgramByte(TMSessionHandle session, void* state, int16_t value,
                                int16_t address, int16_t memory, int16_t* result, int16_t reserved);

/* Closes the session. 1 when it was open. */
TM_EXPORT int16_t TMEndSession(TMSessionHandle session);

#ifdef __cplusplus
}
#endif
