// One end of a connection, kept on a plug: the peer inside the model (GUID and plug ID) and in configuration
// files (transporter UUID and the plug's unique UUID).
#pragma once

#include <cstdint>

struct tag_TarnConnectInfo {
    std::uint32_t guidLow = 0;
    std::uint32_t guidHigh = 0;
    std::uint32_t plugID = 0;
    char transporterUUID[256] = {};
    char plugUniqueUUID[256] = {};

    std::uint64_t Guid() const { return (std::uint64_t{guidHigh} << 32) | guidLow; }
    void SetGuid(std::uint64_t guid) {
        guidLow = static_cast<std::uint32_t>(guid);
        guidHigh = static_cast<std::uint32_t>(guid >> 32);
    }
};

// Copies a text into a record field, cut to the field.
void TarnCopyRecordText(char (&field)[256], const char* text);
