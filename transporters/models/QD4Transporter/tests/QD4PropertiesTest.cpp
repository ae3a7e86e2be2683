// The QD4's HAL properties, its plug identifiers, how Initialize reports failures, and the init-table records
// it adds.
#include <set>
#include <string>

#include "FailureOf.h"
#include "QD4Fixture.h"
#include "QD4Tables.h"

// Runs the transporter that QD4Fixture sets up through its property, stream and plug-lookup calls,
// and checks the exact answers. Most tests call start() first and then use that one transporter;
// the failure test starts again for each case, so one case's injected fault cannot reach the next.
// The record test needs no device, since it builds its record directly and compares the bytes it
// writes.
TEST_F(QD4Fixture, PropertiesReadAsTheDeviceIs) {
    start();
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"WordClockMasterDelay", "200"},
        {"MonitorInputsEnabled", "On"},
        {"audioInputChanMask", "AAAAAAAAAAAAAAAAMM"},
        {"audioOutputChanMask", "AAAAAAAAAAAAAAAAAAAAAAAA"},
        {"selInputChanMask", "XXXXXXXXXXXXXXXXXX"},
        {"inputConnectionOrder", "AM"},
        {"outputConnectionOrder", "A"},
    };
    for (const Case& c : cases) {
        std::string value;
        ASSERT_EQ(transporter->GetHALPropertyValue(c.name, value), noErr) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(QD4Fixture, WritingAReadOnlyRowThrowsTheUnknownPropertyCode) {
    start();
    for (const char* name : {"audioInputChanMask", "MonitorInputsEnabled", "outputConnectionOrder"}) {
        EXPECT_EQ(tarn_test::failureOf([&] { transporter->SetHALProperty(name, "X"); }), 1016) << name;
    }
    // A write to the delay row is accepted, unlike the rows above, but has no effect: after
    // writing 500 the read below still gives 200.
    EXPECT_NO_THROW(transporter->SetHALProperty("WordClockMasterDelay", "500"));
    std::string value;
    ASSERT_EQ(transporter->GetHALPropertyValue("WordClockMasterDelay", value), noErr);
    EXPECT_EQ(value, "200");
}

TEST_F(QD4Fixture, TheOutputSelectionSetsTheTransmitSequences) {
    start();
    // Four X and twenty dashes cover the 24 outputs, so transmit stream 1 must report 4 sequences.
    transporter->SetHALProperty("selOutputChanMask", "XXXX--------------------");
    UInt32 n = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 1, 0, &n, false), noErr);
    EXPECT_EQ(n, 4u);
}

TEST_F(QD4Fixture, PlugIdentifiersAreFixedAndDistinct) {
    start();
    using T = CHB7CustomTransporter;
    EXPECT_EQ(transporter->lookupPlugHALID(T::kInputAudio, 6), "{d2746811-bcfe-47d0-b934-0a4db102d6ea}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kOutputMIDI, 4), "{988395b1-f6ff-4912-bc65-70486c3e79be}");
    // Every plug of the device, the second monitor input included, has an identifier of its own.
    std::set<std::string> ids;
    // The set drops duplicates, so two plugs sharing an identifier would lower the final size. The
    // ranges hold 18 + 5 + 24 + 5 = 52 keys.
    for (UInt32 id = 5; id <= 22; ++id) ids.insert(transporter->lookupPlugHALID(T::kInputAudio, id));
    for (UInt32 id = 0; id <= 4; ++id) ids.insert(transporter->lookupPlugHALID(T::kInputMIDI, id));
    for (UInt32 id = 0; id <= 23; ++id) ids.insert(transporter->lookupPlugHALID(T::kOutputAudio, id));
    for (UInt32 id = 0; id <= 4; ++id) ids.insert(transporter->lookupPlugHALID(T::kOutputMIDI, id));
    EXPECT_EQ(ids.size(), 52u);
    EXPECT_EQ(ids.count("{00000000-0000-0000-0000-000000000000}"), 0u);
    const auto other = static_cast<T::PLUG_HALID_LOOKUP_TYPE>(4);
    // The same type and key are asked for twice and must give two different answers, so a lookup
    // of this type value has no fixed identifier to return.
    EXPECT_NE(transporter->lookupPlugHALID(other, 0), transporter->lookupPlugHALID(other, 0));
}

TEST_F(QD4Fixture, InitializeReportsFailuresAsTheEnablerCodes) {
    struct Case {
        OSStatus failure;
        bool foreign;
        OSStatus result;
    };
    const Case cases[] = {
        {-50, false, 1008},
        {static_cast<OSStatus>(0xE00002EC), false, 1005},
        {-19, false, 1003},
        {noErr, true, -18},
    };
    for (const Case& c : cases) {
        // The faults are set after start() and before SetEnablerAddress, so the code checked is
        // the one the claim returns.
        start(fwsim::HB7Device::qd4(), false);
        transporter->failHALEEPROM = c.failure;
        transporter->throwForeign = c.foreign;
        EXPECT_EQ(transporter->SetEnablerAddress(), c.result) << c.failure;
    }
}

TEST_F(QD4Fixture, TheTarnRecordSetsTheRequestsAndTheSwitch) {
    CQD4TrDumpTARN tarn(0xFFFFE0010000ull, 2);
    // The image array and the golden bytes below both rely on this size, so a mismatch ends the
    // test before GetImage writes.
    ASSERT_EQ(tarn.GetSize(), 39u);
    tarn.SetBandwidthRequest(0, 0x0123);
    // Channel 17 must appear in the image as 0x00, 0x11, and the bandwidth above as 0x01, 0x23:
    // high byte first.
    tarn.SetChannelRequest(0, 17);
    UInt8 image[39] = {};
    tarn.GetImage(image);
    const UInt8 golden[39] = {
        0x00, 0xFF, 0xFF, 0xE0, 0x01,
        0x02, 0x01, 0x00, 0x0C, 0x01, 0x23,
        0x02, 0x01, 0x00, 0x0E, 0x00, 0x11,
        0x02, 0x01, 0x00, 0x10, 0x00, 0x00,
        0x02, 0x01, 0x00, 0x12, 0x00, 0x00,
        0x00, 0xFF, 0xFF, 0xE0, 0x00,
        0x01, 0x01, 0x01, 0x32, 0x01,
    };
    for (std::size_t i = 0; i < 39; ++i) EXPECT_EQ(image[i], golden[i]) << i;
}
