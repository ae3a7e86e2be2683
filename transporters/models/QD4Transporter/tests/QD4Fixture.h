// A QD4 transporter on a simulated QD4 (node 1), claimed and initialised. The test transporter records every
// compare-and-swap on the output port and every start and stop, and can fail its initialisation on demand.
#pragma once

#include <stdexcept>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CQD4TrInitTable.h"
#include "CQD4Transporter.h"
#include "HB7ModelFixture.h"

class QD4TestTransporter : public tarn_test::RecordingDirections<CQD4Transporter> {
public:
    using RecordingDirections::RecordingDirections;

    struct Swap {
        UInt32 expected;
        UInt32 replacement;
        UInt32 previous;
        OSStatus status;
    };
    // Every 32-bit swap on the output port, as the device answered it.
    mutable std::vector<Swap> swaps;
    // A status HALEEPROMInitialize answers instead of running, and an exception it throws instead.
    OSStatus failHALEEPROM = noErr;
    bool throwForeign = false;

    OSStatus CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                     UInt32* previous) const override {
        const OSStatus status = CQD4Transporter::CompareAndSwapWithRetry(address, expected, replacement, previous);
        if (address == GetAddressCoreOutputPort()) swaps.push_back({expected, replacement, *previous, status});
        return status;
    }
    using CHB7CustomTransporter::CompareAndSwapWithRetry;
    OSStatus HALEEPROMInitialize() override {
        if (throwForeign) throw std::runtime_error("foreign");
        return failHALEEPROM != noErr ? failHALEEPROM : CQD4Transporter::HALEEPROMInitialize();
    }
    CQD4TrInitTable* initTable() { return dynamic_cast<CQD4TrInitTable*>(m_initTable.get()); }
};

class QD4Fixture : public tarn_test::HB7ModelFixture<QD4TestTransporter, &fwsim::HB7Device::qd4> {
protected:
    // As the family's, with the swaps of the claim forgotten.
    void start(fwsim::HB7Device description = fwsim::HB7Device::qd4(), bool claim = true) {
        HB7ModelFixture::start(std::move(description), claim);
        if (transporter) transporter->swaps.clear();
    }
    // Both transmitters get a channel, as the enabler allocates them, so that the transmit side can start.
    void giveChannels() {
        for (UInt32 id = 0; id < 2; ++id) {
            transporter->SetIsochChannel(false, id, 3 + id, false);
            sim->net.irm().takeChannel(static_cast<UInt8>(3 + id));
        }
    }
    // One byte of the device, read as the transporter reads it.
    UInt8 readByte(UInt64 address) {
        UInt8 value = 0;
        UInt32 size = 1;
        EXPECT_EQ(transporter->ReadBlockWithRetry(address, &size, &value), noErr);
        return value;
    }
    void setOutputPort(UInt8 value) {
        UInt32 size = 1;
        ASSERT_EQ(transporter->WriteBlockWithRetry(transporter->GetAddressCoreOutputPort(), &size, &value), noErr);
        transporter->swaps.clear();
    }
};
