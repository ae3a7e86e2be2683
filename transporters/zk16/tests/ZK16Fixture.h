// Shared fixture of the ZK16 transporter tests: a simulated network with the computer and one ZK16 card, the
// transporter claiming it, and the device as a test reads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CHB7TrInitTable.h"
#include "CZK16TarnTransporter.h"
#include "FixedApplicationProperties.h"
#include "HB7ModelFixture.h"

namespace zk16_test {

using namespace fwsim;
using namespace fwsim::hb7dev;

constexpr UInt8 kModeSwitch = 0x80;
constexpr UInt8 kMasterBit = 0x20;
constexpr UInt8 kSlaveBit = 0x04;
constexpr std::size_t kImagePortByte = 9;
constexpr std::size_t kImageEndBytes = 4;
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

inline HB7Device ZK16Card() { return HB7Device::zk16(); }

class ZK16TestTransporter : public CZK16TarnTransporter {
public:
    using CZK16TarnTransporter::CZK16TarnTransporter;
    using CZK16TarnTransporter::lookupPlugHALID;
    CHB7TrInitTable* initTable() { return m_initTable.get(); }
};

// The card is built with the debug monitor asked for: the card never runs it.
class ZK16TransporterTest : public tarn_test::HB7ModelFixture<ZK16TestTransporter, &ZK16Card> {
protected:
    ZK16TransporterTest() { applicationProperties = &properties; }
    // The claim again, as after a bus reset: the transporter rebuilds its model and follows the switch.
    void reclaim() {
        ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    }
    // The property's text; every row the tests read answers.
    std::string read(const std::string& name) {
        std::string value;
        EXPECT_EQ(transporter->GetHALPropertyValue(name, value), noErr) << name;
        return value;
    }
    UInt32 rate(bool input, UInt32 id) {
        UInt32 sfc = 0;
        EXPECT_EQ(transporter->GetSFC(input, id, &sfc, false), noErr);
        return sfc;
    }
    std::vector<UInt8> image() {
        return device().bootBytes(kBootInitTable, transporter->initTable()->GetDumpSize());
    }

    tarn_test::FixedApplicationProperties properties{std::map<std::string, std::string>{{"TarnTXControlMonitorEnable", "1"}}};
};

}  // namespace zk16_test
