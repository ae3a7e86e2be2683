#include "Interlocked.h"

#include <cerrno>
#include <cstddef>

#include "Sysctl.h"

namespace tarnasync {

SInt32 InterlockedIncrement(SInt32* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }

SInt32 InterlockedDecrement(SInt32* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

SInt32 InterlockedExchangeAdd(SInt32* value, SInt32 addend) {
    return __atomic_fetch_add(value, addend, __ATOMIC_SEQ_CST);
}

namespace {

// Asked once per process; the two flags are only ever set to the same answer, so a race asks twice at worst.
bool g_asked = false;
bool g_native = false;

}  // namespace

bool IsProcNative() {
    if (__atomic_load_n(&g_asked, __ATOMIC_ACQUIRE)) return __atomic_load_n(&g_native, __ATOMIC_RELAXED);
    int value = 0;
    std::size_t size = sizeof value;
    bool native = false;
    bool asked = true;
    if (sysctlbyname("sysctl.proc_native", &value, &size, nullptr, 0) == 0) {
        native = value != 0;
    } else if (errno == ENOENT) {
        native = true;
    } else {
        asked = false;
    }
    __atomic_store_n(&g_native, native, __ATOMIC_RELAXED);
    __atomic_store_n(&g_asked, asked, __ATOMIC_RELEASE);
    return native;
}

}  // namespace tarnasync
