// The wrapper's error codes: WrapLoadConfiguration turns an enabler failure code 1002-1022 into the wrapper code
// 2-22 and the message of its exception class; anything else is code 1: "Unknown error" for the enabler's own
// unknown code (1001) and for a failure that is no code, and for any other status the cause every program gives it
// (StatusCauses.h), so that a person reads the same words for it in the patchbay as in the other programs.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "EnablerExceptions.h"
#include "MacTypes.h"
#include "TarnWrap.h"

namespace VelmorTarn {
class ITarnDevice;
}

// Wrapper code of a failure that is not one of the enabler's classes.
constexpr int kWrapUnknownError = 1;
extern const char kWrapUnknownErrorMessage[];

// Throws the exception class of an enabler code (the table the menu application uses too).
using VelmorTarn::throwETarnExceptionByOSStatus;
// The wrapper code of an exception and its message.
int translateException(const std::exception& e, std::string& message);
// The wrapper code and message of an enabler failure code, as WrapLoadConfiguration reports it; codes 1020 and
// 1022 name the device, and 1002, 1005 and 1018 name it with its GUID when the service named one; a status of no
// class is code 1 with its cause.
int translateEnablerCode(OSStatus code, VelmorTarn::ITarnDevice* device, std::string& message);
// Copies a message into a caller's buffer of `size` bytes (TARN_WRAP_MESSAGE_SIZE unless the caller gives its own):
// at most size - 1 characters, terminated; a longer one ends with its last whole word that fits and "...", and no
// UTF-8 character is cut in two. A room too small for the ellipsis gets the empty text.
void copyWrapMessage(const std::string& message, char* buffer, std::size_t size = TARN_WRAP_MESSAGE_SIZE);
// Copies a name into a caller's field of TARN_WRAP_NAME_SIZE bytes: up to its last whole character within
// TARN_WRAP_NAME_SIZE - 1 bytes (no UTF-8 character cut in two), terminated.
void copyWrapName(const std::string& name, char* field);
