// Texts of property lists and XML trees as the manager keeps them: Mac Roman bytes in a buffer of a fixed size,
// and numbers read as decimal text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "CFBase.h"

// A text fits a 255-byte buffer (254 characters and the terminator).
constexpr std::size_t kTextBufferSize = 255;

// The object's text in Mac Roman, when it is a string that converts into `bufferSize` bytes.
std::optional<std::string> macRomanText(CFTypeRef object, std::size_t bufferSize = kTextBufferSize);
// The decimal number at the start of the text (0 when there is none).
unsigned long decimalValue(const std::string& text);
