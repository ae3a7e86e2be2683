// A concrete device over a FakeTransporter for the device model's tests: either a device driven by a
// transporter plug-in, or a stand-in for the computer's streaming-driver device that makes plugs on demand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CTarnDevice.h"
#include "CTarnPCPlugContainer.h"
#include "CTarnPlug.h"
#include "CTarnPlugContainer.h"
#include "CTarnTransporterPlugContainer.h"
#include "FailureOf.h"
#include "FakeTransporter.h"
#include "ITarnPlug.h"
#include "MacTypes.h"
#include "PlugDirections.h"

namespace tarn_test {

// The plugs only check that their device lies on a bus; what the bus is belongs to the bus manager's tests.
inline CTarnBus* someBus() {
    static char token;
    return reinterpret_cast<CTarnBus*>(&token);
}


class TestTarnDevice : public CTarnDevice {
public:
    enum class Kind { transporterDevice, computer };

    // The device owns the transporter, as every device does.
    explicit TestTarnDevice(FakeTransporter* transporter, Kind kind = Kind::transporterDevice,
                            CTarnBus* bus = someBus())
        : CTarnDevice(bus, nullptr), m_kind(kind) {
        m_transporter = transporter;
    }

    OSStatus identify(UInt32) override { return 0; }
    bool canCreatePlugsOnDemand() const override { return m_kind == Kind::computer; }
    bool isStreamingDriver() const override { return m_kind == Kind::computer; }
    void getStreamingDriverIsochIDs(std::vector<UInt32>&) override {}
    void restoreInitialSelChannels() override {}

    CTarnPlugContainer* createPlugConainer(bool isDst, UInt32 type) override {
        if (m_kind == Kind::computer) return new CTarnPCPlugContainer(this, isDst, type);
        return new CTarnTransporterPlugContainer(this, isDst, type);
    }

    // The computer's way of making a plug for a stream it has just created.
    UInt32 addDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence, UInt32 subSequence,
                          UInt32 dataType, unsigned int sampleRate, unsigned int channel, const std::string& first,
                          const std::string& second) override {
        if (m_kind != Kind::computer) {
            return CTarnDevice::addDynamicPlug(isDst, isochID, plugType, sequence, subSequence, dataType,
                                               sampleRate, channel, first, second);
        }
        CTarnPlug* plug = container(isDst, plugType)->CreatePlug(isochID, sequence, subSequence, sequence, dataType);
        plug->setNickName(second);
        return plug->getPlugID();
    }

    // The computer's way of removing a plug whose last connection went; its input clock plug stays.
    void deleteDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence,
                           unsigned int plugId) override {
        if (m_kind != Kind::computer) {
            CTarnDevice::deleteDynamicPlug(isDst, isochID, plugType, sequence, plugId);
            return;
        }
        deletedDynamicPlugs.push_back(plugId);
        if (isDst && plugType == kPlugTypeWordClock) return;
        container(isDst, plugType)->DisposePlug(plugId);
    }

    // --- What the tests look at ---

    CTarnPlugContainer* container(bool isDst, UInt32 type) { return convertPlugTypeAndDstToContainer(isDst, type); }
    // The index-th plug of one container, in id order, without bringing the container up to date.
    CTarnPlug* plug(bool isDst, UInt32 type, std::size_t index) {
        std::vector<unsigned int> ids;
        container(isDst, type)->GetPlugIDList(ids);
        return index < ids.size() ? plugAt(isDst, type, ids[index]) : nullptr;
    }
    CTarnPlug* plugAt(bool isDst, UInt32 type, unsigned int id) {
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        container(isDst, type)->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* p : plugs) {
            if (p->getPlugID() == id) return static_cast<CTarnPlug*>(p);
        }
        return nullptr;
    }
    UInt32 outputConnections() const { return m_srcConnectionCount; }
    UInt32 inputConnections() const { return m_dstConnectionCount; }
    bool outputRunning() const { return m_srcRunning != 0; }
    bool inputRunning() const { return m_dstRunning != 0; }
    bool unavailable() const { return m_unavailable != 0; }
    void setUnavailable(bool unavailable) { m_unavailable = unavailable ? 1 : 0; }

    std::vector<unsigned int> deletedDynamicPlugs;

private:
    Kind m_kind;
};

// A device and its fake transporter; the device owns the fake.
struct FakeDevice {
    FakeTransporter* transporter = nullptr;
    std::unique_ptr<TestTarnDevice> device;

    TestTarnDevice* operator->() const { return device.get(); }
    FakeTransporter& fake() const { return *transporter; }
};

// A device with the streams the script gives it, opened.
template <class Script>
FakeDevice openDevice(Script script, TestTarnDevice::Kind kind = TestTarnDevice::Kind::transporterDevice) {
    FakeDevice made;
    made.transporter = new FakeTransporter();
    made.device = std::make_unique<TestTarnDevice>(made.transporter, kind);
    script(*made.transporter);
    made.device->open();
    made.transporter->clearLog();
    return made;
}

// One output and one input stream, each carrying audio and MIDI: 2 audio sequences out, 2 in, one
// sub-sequence each, no MIDI sequences; output channel as given.
inline void audioInOut(FakeTransporter& fake, UInt32 outputChannel) {
    fake.addStream(false, {kPlugTypeAudio, kPlugTypeMIDI}).channel = outputChannel;
    fake.setSequences(false, 0, kPlugTypeAudio, 2);
    fake.addStream(true, {kPlugTypeAudio, kPlugTypeMIDI});
    fake.setSequences(true, 0, kPlugTypeAudio, 2);
}

}  // namespace tarn_test
