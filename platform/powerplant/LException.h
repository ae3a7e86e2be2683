// What the framework throws: an error code (an OSErr or a four-character code such as 'nilP') and an optional
// text. Callers catch it by type and read the code.
#pragma once

#include <string>

#include "MacTypes.h"

using ExceptionCode = SInt32;

enum : ExceptionCode {
    err_NilPointer = 0x6E696C50,  // 'nilP'
    err_32kLimit = 0x33326B20,    // '32k '
    err_FileNotFound = -43,
    err_EndOfFile = -39,
    err_MemoryFull = -108,
    err_ResourceNotFound = -192,
};

class LException {
public:
    explicit LException(ExceptionCode code, const std::string& message = {}) : mCode(code), mMessage(message) {}
    virtual ~LException() = default;
    LException(const LException&) = default;
    LException& operator=(const LException&) = default;

    ExceptionCode GetErrorCode() const { return mCode; }
    const std::string& GetErrorString() const { return mMessage; }

private:
    ExceptionCode mCode;
    std::string mMessage;
};

void Throw_(ExceptionCode code);
