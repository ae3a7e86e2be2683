// Texts of property lists and XML trees as the manager keeps them: UTF-8, as the enabler names devices and the
// file system holds paths (the platform's one conversion, TarnCFStringText.h), within a buffer of a fixed size;
// and numbers read as decimal text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "CFBase.h"

// A text fits a 255-byte buffer (254 bytes and the terminator).
constexpr std::size_t kTextBufferSize = 255;

// The object's text, when it is a string whose bytes and terminator fit `bufferSize` bytes.
std::optional<std::string> objectText(CFTypeRef object, std::size_t bufferSize = kTextBufferSize);
// The decimal number at the start of the text (0 when there is none).
unsigned long decimalValue(const std::string& text);
