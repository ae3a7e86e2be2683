// What a document tells the configuration writer and what the reader hands back besides the model: window
// geometry, the template flag, where the read model goes, the document's name and the two metadata switches.
#pragma once

#include <cstdint>

class CTarnFileMgr;

struct XMLTarnDocInfo {
    // Every field starts cleared (template flag 0, no file manager), so a fresh record is safe to read.
    XMLTarnDocInfo() = default;

    std::int32_t windowX = 0;
    std::int32_t windowY = 0;
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    // 1: the document is a template (read by the writer; read and set by the reader).
    std::uint32_t templateFlag = 0;
    std::uint32_t reserved3 = 0;
    // Where the reader puts the model it reads; not owned.
    CTarnFileMgr* fileMgr = nullptr;
    // The document's file name without extension, length-prefixed.
    unsigned char name[256] = {};
    // Written into the patchbay's bus block and read back unchanged.
    std::uint8_t applyValue = 0;
    // 1: write the patchbay's own metadata blocks.
    std::uint8_t ownMetadata = 0;
};
