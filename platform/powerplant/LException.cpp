#include "LException.h"

void ThrowIfNil_(const void* pointer) {
    if (pointer == nullptr) {
        throw LException(err_NilPointer);
    }
}

void ThrowIfOSErr_(OSErr err) {
    if (err != 0) {
        throw LException(err);
    }
}

void ThrowIfOSStatus_(OSStatus status) {
    if (status != 0) {
        throw LException(status);
    }
}

void Throw_(ExceptionCode code) { throw LException(code); }
