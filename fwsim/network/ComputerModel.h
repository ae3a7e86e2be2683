// The computer's own node. Its ROM names the computer and carries no Tarn unit; its address space holds the
// pseudo address spaces that IOFireWireLib clients allocate, into which devices write interrupts and input-port
// data. A write that lies wholly inside a space is copied into the client's backing store first and then handed
// to the space's sink; any other write gets address error and reaches nobody.
#pragma once

#include <memory>
#include <string>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

struct Computer {
    UInt64 guid = 0x000A270000000001ull;
    Speed speed = Speed::S400;
    UInt32 maxRec = 10;
    std::string vendorName = "Apple Computer, Inc.";
    std::string modelName = "Macintosh";
};

// Hears of writes that landed in a pseudo address space (the bytes are already in the backing store).
class PseudoSpaceSink {
public:
    virtual ~PseudoSpaceSink() = default;
    virtual void written(NodeId source, UInt64 address, UInt32 length) = 0;
};

class ComputerModel : public DeviceModel {
public:
    // Pseudo address spaces start here and are spaced apart, so a write running off one never lands in another.
    static constexpr UInt64 kPseudoSpaceBase = 0x0001'0000'0000ull;
    static constexpr UInt64 kPseudoSpaceGap = 0x100;

    explicit ComputerModel(Computer description);
    std::string kind() const override { return "computer"; }
    void install(Node& node, Bus& bus) override;

    const Computer& description() const { return m_description; }
    Node* node() const { return m_node; }

    // Maps a space of `length` bytes backed by the caller's store (which must outlive the mapping); returns its
    // 48-bit offset. Remote reads answer from the store.
    UInt64 mapPseudoSpace(UInt32 length, UInt8* backingStore, std::shared_ptr<PseudoSpaceSink> sink);
    void unmapPseudoSpace(UInt64 offset);
    // Maps a range of `length` bytes served by the kernel (an asynchronous receiver) in the same area, spaced
    // apart from the pseudo spaces; returns its 48-bit offset.
    UInt64 mapKernelRange(UInt32 length, std::shared_ptr<RegisterRange> range);
    void unmapKernelRange(UInt64 offset);
    std::size_t pseudoSpaceCount() const { return m_spaces; }

private:
    UInt64 mapRange(UInt32 length, std::shared_ptr<RegisterRange> range, std::string name);
    bool unmapRange(UInt64 offset);

    Computer m_description;
    Node* m_node = nullptr;
    Bus* m_bus = nullptr;
    UInt64 m_nextOffset = kPseudoSpaceBase;
    std::size_t m_spaces = 0;
};

}  // namespace fwsim
