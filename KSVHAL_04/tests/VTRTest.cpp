// Connection points (VTRs) as the device sees them: the attach sequence in its order, the data-type change
// around a detach, the init data quadlet, failures reported, and names that never pass their buffer.
#include <string>
#include <vector>

#include "CVTRSpace.h"
#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

constexpr UInt32 kAttribute = 0xE5A70000;  // the simulated device's plug attribute, bits 31-16

// A transporter that notes where in the device's traffic its input streams were stopped and started.
class RestartNotingTransporter : public CGenericTransporter {
public:
    using CGenericTransporter::CGenericTransporter;
    OSStatus Stop(bool input) override {
        notes.push_back(std::string("Stop ") + (input ? "in" : "out") + " @" + std::to_string(log->size()));
        return noErr;
    }
    OSStatus Start(bool input) override {
        notes.push_back(std::string("Start ") + (input ? "in" : "out") + " @" + std::to_string(log->size()));
        return noErr;
    }
    const TransactionLog* log = nullptr;
    std::vector<std::string> notes;
};

std::vector<UInt8> quadletBytes(UInt32 q) {
    return {static_cast<UInt8>(q >> 24), static_cast<UInt8>(q >> 16), static_cast<UInt8>(q >> 8), static_cast<UInt8>(q)};
}

class VTR : public KsvTransporterFixture {
protected:
    void SetUp() override {
        start<RestartNotingTransporter>();
        noting().log = &dev().log();
        readVTRs();
    }
    void readVTRs() {
        const std::vector<UInt8> core = coreBlock();
        m_space.SetBaseAddress(ksv::coreRegister(ksv::kVtrArea));
        ASSERT_EQ(m_space.ParseDataBlock(core.data() + ksv::kVtrArea, ksv::kVtrCount,
                                         static_cast<UInt32>(core.size()) - ksv::kVtrArea, core.data(),
                                         static_cast<UInt32>(core.size())),
                  noErr);
        vtr().SetInitEntryAbsoluteAddress(ksv_at::kRecord);
        dev().clearLog();
    }
    RestartNotingTransporter& noting() { return static_cast<RestartNotingTransporter&>(t()); }
    CVTR& vtr(UInt32 index = 0) { return *m_space.GetVTRAt(index); }
    static UInt64 reg(UInt32 offset) { return ksv_at::vtr(0, offset); }

    CVTRSpace m_space;
};

}  // namespace

TEST(VTRRecords, KeepThePlugAttributeAndDropReservedBits) {
    VTR_ATTACH_REGISTER attach;
    attach = 0xE5A70001;
    EXPECT_EQ(attach.value, 1u);
    EXPECT_TRUE(attach.attribute.flag1 && attach.attribute.flag2 && attach.attribute.flag3);
    EXPECT_EQ(attach.attribute.field5, 5u);
    EXPECT_EQ(attach.attribute.field8, 0xA7u);
    EXPECT_EQ(attach.PACK_QUAD(), 0xE5A70001u);
    VTR_ERROR_REGISTER error;
    error = 0xFFFF0001;
    EXPECT_EQ(error.value, 1u);
    EXPECT_EQ(error.PACK_QUAD(), 0x00000001u);

    KSV_VTR_REGISTER_BLOCK_ENTRY block;
    block.attach = 1;
    block.ispId = 0x8123;
    block.sequence = 2;
    block.subsequence = 5;
    block.subformat = 1;
    UInt8 data[4];
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_VTR_DATA_ARRAY::PACK_DATA(block, data);
    EXPECT_EQ(std::vector<UInt8>(data, data + 4), (std::vector<UInt8>{0x81, 0x23, 0x02, 0xA1}));
}

TEST_F(VTR, AttachWritesWhereThenAttachThenItsInitDataThenRestartsTheInputStreams) {
    vtr().SetISPID(2);
    vtr().SetSequenceNumber(1, &t());
    EXPECT_TRUE(dev().log().empty());
    EXPECT_EQ(vtr().SetSubsequenceNumber(0, &t(), 1), noErr);
    EXPECT_TRUE(vtr().IsAttached());
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(reg(ksv::kVtrIspId), kAttribute | 2),
                                           writeQuadlet(reg(ksv::kVtrSequence), kAttribute | 1),
                                           writeQuadlet(reg(ksv::kVtrSubsequence), kAttribute),
                                           writeQuadlet(reg(ksv::kVtrAttach), kAttribute | 1),
                                           writeBlock(ksv_at::kRecord, quadletBytes(0x80020101))}));
    EXPECT_EQ(noting().notes, (std::vector<std::string>{"Stop in @5", "Start in @5"}));

    // Attached again: everything written again.
    dev().clearLog();
    EXPECT_EQ(vtr().SetAttach(true, &t()), noErr);
    EXPECT_EQ(dev().log().size(), 5u);

    // A number past the valid count detaches.
    dev().clearLog();
    EXPECT_EQ(vtr().SetSubsequenceNumber(1, &t(), 1), noErr);
    EXPECT_FALSE(vtr().IsAttached());
    EXPECT_EQ(dev().log().at(3), writeQuadlet(reg(ksv::kVtrAttach), kAttribute));
    EXPECT_EQ(dev().log().at(4), writeBlock(ksv_at::kRecord, quadletBytes(0x00020101)));

    // Detached and asked to detach: nothing.
    dev().clearLog();
    EXPECT_EQ(vtr().SetAttach(false, &t()), noErr);
    EXPECT_EQ(vtr().SetSubsequenceNumber(9, &t(), 8), noErr);
    EXPECT_TRUE(dev().log().empty());

    // A MIDI VTR attaches with subsequence 7.
    EXPECT_EQ(vtr().SetSubsequenceNumber(7, &t(), 8), noErr);
    EXPECT_TRUE(vtr().IsAttached());
    UInt32 subsequence = 0;
    vtr().GetSubsequenceNumber(&subsequence);
    EXPECT_EQ(subsequence, 7u);
    EXPECT_EQ(dev().log().at(2), writeQuadlet(reg(ksv::kVtrSubsequence), kAttribute | 7));
}

TEST_F(VTR, ADataTypeChangeOnAnAttachedVtrDetachesWritesTheSubformatAndAttachesAgain) {
    ASSERT_EQ(vtr().SetAttach(true, &t()), noErr);
    dev().clearLog();
    EXPECT_EQ(vtr().SetSequenceDataType(0x80, &t()), noErr);
    // The init quadlet follows: attached, subformat 5.
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(reg(ksv::kVtrAttach), kAttribute),
                                           writeQuadlet(reg(ksv::kVtrSubformat), kAttribute | 5),
                                           writeQuadlet(reg(ksv::kVtrAttach), kAttribute | 1),
                                           writeBlock(ksv_at::kRecord, quadletBytes(0x80000005))}));
    UInt32 type = 0;
    vtr().GetSequenceDataType(&type);
    EXPECT_EQ(type, 0x80u);

    // A data type without a subformat is written all the same, unchanged; a detached VTR is not re-attached.
    ASSERT_EQ(vtr().SetAttach(false, &t()), noErr);
    dev().clearLog();
    EXPECT_EQ(vtr().SetSequenceDataType(0x12, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(reg(ksv::kVtrSubformat), kAttribute | 5),
                                           writeBlock(ksv_at::kRecord, quadletBytes(0x00000005))}));
}

TEST_F(VTR, ADataTypeChangeThatCannotReachTheInitQuadletIsUndone) {
    // Before the table is laid out the quadlet has no place: -50, and the old subformat (1) goes back.
    vtr().SetInitEntryAbsoluteAddress(0);
    EXPECT_EQ(vtr().SetSequenceDataType(0x80, &t()), paramErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(reg(ksv::kVtrSubformat), kAttribute | 5),
                                           writeQuadlet(reg(ksv::kVtrSubformat), kAttribute | 1)}));
    UInt32 type = 0;
    vtr().GetSequenceDataType(&type);
    EXPECT_EQ(type, 0x40u);
}

TEST_F(VTR, AFailedWriteWhileAttachingIsReported) {
    // The ATTACH register refuses: its status comes back, the register is put back, nothing restarts.
    dev().answerNext(ioErr, 1, static_cast<UInt32>(reg(ksv::kVtrAttach) - ksv::kWindowBase));
    EXPECT_EQ(vtr().SetSubsequenceNumber(0, &t(), 1), ioErr);
    EXPECT_FALSE(vtr().IsAttached());
    EXPECT_EQ(dev().log().size(), 5u);
    EXPECT_EQ(dev().log().back(), writeQuadlet(reg(ksv::kVtrAttach), kAttribute));
    EXPECT_TRUE(noting().notes.empty());

    // Without an init entry address the attachment cannot be kept: -50, ATTACH put back.
    readVTRs();
    vtr().SetInitEntryAbsoluteAddress(0);
    EXPECT_EQ(vtr().SetAttach(true, &t()), paramErr);
    EXPECT_FALSE(vtr().IsAttached());
    EXPECT_EQ(dev().log().back(), writeQuadlet(reg(ksv::kVtrAttach), kAttribute));
    UInt32 size = 9;
    EXPECT_EQ(vtr().CreateInitEntryTable(&t(), size), paramErr);
    EXPECT_EQ(size, 0u);

    // A failed subformat write is returned; the VTR is attached again all the same.
    readVTRs();
    ASSERT_EQ(vtr().SetAttach(true, &t()), noErr);
    dev().answerNext(ioErr, 1, static_cast<UInt32>(reg(ksv::kVtrSubformat) - ksv::kWindowBase));
    EXPECT_EQ(vtr().SetSequenceDataType(0x00, &t()), ioErr);
    EXPECT_TRUE(vtr().IsAttached());
    UInt32 type = 0;
    vtr().GetSequenceDataType(&type);
    EXPECT_EQ(type, 0x40u);
}

TEST_F(VTR, ErrorIsReadOnlyForAnAttachedVtr) {
    dev().setVtrError(0, true);
    UInt32 status = 9;
    EXPECT_EQ(vtr().GetSequenceInfo_Status(&status, &t()), noErr);
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(dev().log().empty());
    ASSERT_EQ(vtr().SetAttach(true, &t()), noErr);
    dev().clearLog();
    EXPECT_EQ(vtr().GetSequenceInfo_Status(&status, &t()), noErr);
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(dev().log(), (TransactionLog{readQuadlet(reg(ksv::kVtrError))}));
}

TEST_F(VTR, TheSpaceNamesEachVtrFromTheCoreBlock) {
    EXPECT_EQ(m_space.GetNumVTRs(), ksv::kVtrCount);
    EXPECT_EQ(vtr(2).GetBaseAddress(), ksv::coreRegister(ksv::kVtrArea) + 56);
    EXPECT_EQ(vtr(2).GetName().GetString(), "Analog 3");
    EXPECT_EQ(m_space.GetVTRAt(ksv::kVtrCount), nullptr);

    vtr(1).SetISPID(3);
    EXPECT_FALSE(m_space.IsVtrAttached(3));
    ASSERT_EQ(vtr(1).SetAttach(true, &t()), paramErr);  // VTR 1 has no init entry address
    vtr(1).SetInitEntryAbsoluteAddress(ksv_at::kRecord + 4);
    ASSERT_EQ(vtr(1).SetAttach(true, &t()), noErr);
    EXPECT_TRUE(m_space.IsVtrAttached(3));
    EXPECT_FALSE(m_space.IsVtrAttached(2));
}

TEST(VTRSpace, CountsAndNameOffsetsAreCheckedAgainstTheBlock) {
    std::vector<UInt8> core(0x100, 0);
    // VTR 0 at 0x10 names itself with the record at 0x10 (its own block); VTR 1's name lies past the block.
    const UInt32 area = 0x10;
    core[area + 3] = 0x10;
    core[area + 28 + 2] = 0xFF;
    CVTRSpace space;
    ASSERT_EQ(space.ParseDataBlock(core.data() + area, 2, 0x100 - area, core.data(), 0x100), noErr);
    EXPECT_EQ(space.GetVTRAt(1)->GetName().GetString(), "");
    EXPECT_EQ(space.ParseDataBlock(core.data() + area, 9, 0x100 - area, core.data(), 0x100), paramErr);
    EXPECT_EQ(space.GetNumVTRs(), 0u);
}

TEST(VTRName, IsCopiedInsideItsBufferWhateverItsLengthByteSays) {
    struct Case {
        UInt8 length;
        UInt32 size;
        std::string expected;
    };
    const std::string text(31, 'x');
    const Case cases[] = {{20, 8, std::string(7, 'x')}, {20, 64, std::string(20, 'x')}, {200, 64, text},
                          {5, 1, ""}};
    for (const Case& c : cases) {
        UInt8 image[36] = {};
        image[4] = c.length;
        std::fill_n(image + 5, 31, 'x');
        KSV_STRING32 name;
        name = image;
        KSV_VTR_REGISTER_BLOCK_ENTRY block;
        CVTR vtr(&block, name, 0, 0);
        std::vector<char> buffer(c.size + 1, '#');
        EXPECT_EQ(vtr.GetSequenceInfo_Name(buffer.data(), c.size), noErr);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << int{c.length} << " into " << c.size;
        EXPECT_EQ(buffer[c.size], '#');  // the byte past the buffer is untouched
    }
}
