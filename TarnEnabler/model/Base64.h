// Base64 text of byte strings, with the RFC 4648 alphabet. Encoded text carries a line feed after every 76
// characters of data, as MIME does; decoding skips white space and control characters.
#pragma once

#include <exception>
#include <string>

#include "MacTypes.h"

class Base64 {
public:
    // Thrown by value when decoding meets a character outside the alphabet, misplaced padding, or text that
    // ends inside a group of four.
    class DecodeException : public std::exception {
    public:
        const char* what() const noexcept override { return "Base64::DecodeException"; }
    };

    // Appends the Base64 text of in to out.
    static void encode(const std::string& in, std::string& out);
    // Appends the bytes that in encodes to out. On bad input throws DecodeException; out then holds the bytes
    // of every group completed before the bad character.
    static void decode(const std::string& in, std::string& out);
    // Fills decodeTable once.
    static void buildTables();

    static const char encodeTable[65];
    // Index of each alphabet character; 0xFF for every other byte value.
    static UInt8 decodeTable[256];
    static bool tablesBuilt;
};
