// How the forwarders are made: each row of a forwarder list names the result type, the operation, the export's
// parameters (the object's handle first, named handle) and the arguments passed on; a family macro turns the row
// into the extern "C" definition that calls the operation on the handle's object. A bool result widens to 0 or
// 1, a C string argument becomes the std::string the operation takes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "TarnWrap.h"

// The object a handle holds; the library neither checks nor owns it.
template <class T>
T* as(WrapHandle handle) {
    return static_cast<T*>(handle);
}

// Defines `Result Prefix##Op Params` calling Op on the Class object of handle.
#define TARN_WRAP_FORWARD(Class, Prefix, Result, Op, Params, Args) \
    Result Prefix##Op Params { return static_cast<Result>(as<Class>(handle)->Op Args); }

// A text getter: the characters stay valid until the next call of the same export.
#define TARN_WRAP_TEXT(Class, Prefix, Op, Params, Args) \
    const char* Prefix##Op Params {                     \
        static std::string text;                        \
        text = as<Class>(handle)->Op Args;              \
        return text.c_str();                            \
    }

// Copies at most capacity values into the caller's array; the number copied.
template <class T>
UInt32 copyValues(const std::vector<T>& values, UInt32* out, UInt32 capacity) {
    const std::size_t count = std::min<std::size_t>(values.size(), capacity);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<UInt32>(values[i]);
    return static_cast<UInt32>(count);
}
