/* Which devices a load of a configuration file would give a place though they cannot run at the file's rate for it,
 * answered by the enabler's own pairing of the file's devices with the bus's (the one the load itself makes), so that
 * a program refuses such a file before it disconnects anything for the load. */
#ifndef TARN_WRAP_RATES_H
#define TARN_WRAP_RATES_H

#include "TarnWrap.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most rates a device tells that a record carries: more than any family tells. */
#define TARN_WRAP_TOLD_RATES 16

typedef struct WrapDeviceOffTheRate {
    uint64_t guid;                         /* the device on the bus the load would give the place */
    uint32_t rate;                         /* the file's rate for it, in Hz */
    uint32_t rateCount;                    /* how many of rates it tells */
    uint32_t rates[TARN_WRAP_TOLD_RATES];  /* the rates it tells it can be set to, in Hz, in its order */
} WrapDeviceOffTheRate;

/* The devices of the first bus manager that a load of the configuration file at path would pair with a device of
 * the file (as a template's places where isTemplate: a place goes to a spare device of its model, one that runs at
 * its rate first) and that tell rates lacking the file's rate for it, in the file's order. Writes at most capacity
 * records into devices and answers how many devices there are (more than capacity where some did not fit); -1 where
 * the file cannot be read or is no configuration the service takes, which leaves the answer to the load. */
TARN_WRAP_EXPORT int32_t WrapDevicesOffTheRate(const char* path, bool isTemplate, WrapDeviceOffTheRate* devices,
                                               uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
