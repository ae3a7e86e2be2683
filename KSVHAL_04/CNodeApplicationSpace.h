// The node-application space of a KSV device: the transporter keeps where it lies and how large it is, and
// decodes nothing of it.
#pragma once

#include "MacTypes.h"

class CNodeApplicationSpace {
public:
    virtual ~CNodeApplicationSpace() = default;

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    void SetBlockSize(UInt32 size) { m_blockSize = size; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    UInt32 GetBlockSize() const { return m_blockSize; }
    // No register of the space is decoded.
    void ParseDataBlock(const UInt8* /*block*/, UInt32 /*size*/) {}

private:
    UInt64 m_baseAddress = 0;
    UInt32 m_blockSize = 0;
};
