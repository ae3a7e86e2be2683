// Do-nothing implementations of the enabler's exported interfaces for tests: a test derives from one and
// overrides only what it exercises. Statuses are unimpErr for the transporter and 0 elsewhere; every other
// answer is empty, zero or null.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "CMetaTransporter.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnObject.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "TransporterOperations.h"

namespace tarn_test {

// Deriving from the template parameter lets the five common operations be written once while each
// stub keeps a single line of bases, so a StubTarnPlug converts to both ITarnPlug and ITarnObject.
// For an interface with further pure operations the template alone stays abstract.
template <class Interface>
class StubTarnObject : public Interface {
public:
    std::string getID() override { return {}; }
    VelmorTarn::Subject* getSubject() override { return nullptr; }
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override { return nullptr; }
    VelmorTarn::ITarnOpaqueMetadataContainer* detachMetadataContainer() override { return nullptr; }
    // The container is neither kept nor deleted, so getMetadataContainer still gives null
    // afterwards and ownership stays as it was with the caller.
    void setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer*) override {}
};

// Setters discard their value: after setSampleRate(48000), getSampleRate still returns 0. A test
// that reads back what it wrote must override both sides.
class StubTarnPlug : public StubTarnObject<VelmorTarn::ITarnPlug> {
public:
    bool isDestination() const override { return false; }
    UInt32 getPlugType() const override { return VelmorTarn::kPlugTypeAudio; }
    UInt32 getPlugID() override { return 0; }
    std::string getPlugName() override { return {}; }
    // Success is reported although nothing is stored; getPlugName stays empty.
    OSStatus setPlugName(const std::string&) override { return noErr; }
    // The list is left exactly as passed, not cleared, so entries the caller already had remain.
    void getSampleRateList(std::vector<UInt32>&) override {}
    void getDataTypeList(std::vector<UInt32>&) override {}
    UInt32 getDataType() override { return VelmorTarn::kDataTypeNone; }
    UInt32 getSampleRate() override { return 0; }
    void getConnections(std::vector<VelmorTarn::ITarnPlug*>&) override {}
    UInt32 getIsochChannel() override { return 0; }
    OSStatus setIsochChannel(UInt32) override { return noErr; }
    UInt32 getSequenceNumber() override { return 0; }
    UInt32 getSubsequenceNumber() override { return 0; }
    // No connection is recorded on either plug, so getConnections adds nothing after this call.
    void connect(VelmorTarn::ITarnPlug*, bool) override {}
    void disconnect(VelmorTarn::ITarnPlug*, bool) override {}
    VelmorTarn::ITarnDevice* getParentDevice() override { return nullptr; }
    UInt32 getIsochID() override { return 0; }
    UInt32 getSeqID() override { return 0; }
    UInt32 getSubSeqID() override { return 0; }
    std::string getPlugDataTypeString(UInt32) override { return {}; }
    void setSampleRate(UInt32) override {}
    void setDataType(UInt32) override {}
    std::string getOSChannelIdentifier() const override { return {}; }
    std::string getName() const override { return {}; }
    std::string getNickName() const override { return {}; }
    void setNickName(const std::string&) override {}
    std::string getUniqueStreamEndpointId() const override { return {}; }
    void setUniqueStreamEndpointId(const std::string&) override {}
    bool isPlaceholder() override { return false; }
    void setIsPlaceholder(bool) override {}
    std::string getPlugHALID() override { return {}; }
    void setPlugHALID(const std::string&) override {}
};

// The stub has no state, so its answers do not follow from each other: open returns noErr, yet
// isOpen stays false.
class StubTarnDevice : public StubTarnObject<VelmorTarn::ITarnDevice> {
public:
    bool isOpen() const override { return false; }
    OSStatus open() override { return noErr; }
    OSStatus close() override { return noErr; }
    UInt32 getConnectionGeneration() override { return 0; }
    void enumerateNameStrings(std::map<unsigned int, std::string>&) override {}
    std::string getNameString(unsigned int) override { return {}; }
    OSStatus setNameString(unsigned int, const std::string&) override { return noErr; }
    OSStatus identify(UInt32) override { return noErr; }
    void getPlugTypeList(bool, std::vector<UInt32>&) override {}
    std::string getPlugTypeName(UInt32) override { return {}; }
    void getPlugIds(bool, UInt32, std::vector<unsigned int>&) override {}
    UInt32 getNumPlugs(bool, UInt32) override { return 0; }
    // A subclass that overrides just one getPlug hides the other overload for calls through the
    // subclass type; calls through ITarnDevice still reach both.
    VelmorTarn::ITarnPlug* getPlug(bool, UInt32, UInt32) override { return nullptr; }
    void disconnect(UInt32, UInt32) override {}
    UInt64 getGUID() const override { return 0; }
    bool isOnline() const override { return false; }
    // The pointer is not written, so a caller that reads the value behind it must have set it
    // beforehand.
    UInt16 getNodeID(UInt32*) const override { return 0; }
    bool canCreatePlugsOnDemand() const override { return false; }
    bool isStreamingDriver() const override { return false; }
    UInt32 addDynamicPlug(bool, UInt32, UInt32, UInt32, UInt32, UInt32, unsigned int, unsigned int,
                          const std::string&, const std::string&) override {
        // No plug is made, and getNumPlugs stays 0 after the call.
        return 0;
    }
    void deleteDynamicPlug(bool, UInt32, UInt32, UInt32, unsigned int) override {}
    void start(bool) override {}
    void stop(bool) override {}
    bool isConnected() override { return false; }
    std::vector<char> getHALPropertyList() const override { return {}; }
    // noErr comes back with the output string untouched, so the status alone does not show that a
    // value was delivered.
    OSStatus getHALProperty(const std::string&, std::string&) override { return noErr; }
    // This one reports success as a bool, so false means the property was not set, unlike the zero
    // status of its neighbours.
    bool setHALProperty(const std::string&, const std::string&) override { return false; }
    // Both words have all bits set, so the answer differs from a zeroed TransporterModelID; the
    // other stubs of this class answer zero, false, empty or null.
    TransporterModelID getHALID() override { return {0xFFFFFFFF, 0xFFFFFFFF}; }
    UInt32 getMaxBusSpeed() override { return 0; }
    UInt32 getBusSpeed() override { return 0; }
    void setBusSpeed(UInt32) override {}
    std::vector<UInt32> getSampleRates() override { return {}; }
    void setSampleRate(UInt32) override {}
    UInt32 getSampleRate() override { return 0; }
    VelmorTarn::Subject* getStateChageSubject() override { return nullptr; }
    VelmorTarn::ITarnBusManager* getBusManager() override { return nullptr; }
    VelmorTarn::ITarnPlug* getPlug(UInt32) override { return nullptr; }
    void getPlugs(std::vector<VelmorTarn::ITarnPlug*>&) override {}
    UInt32 getType() override { return 0; }
    bool isPlaceholder() override { return false; }
    void setIsPlaceholder(bool) override {}
    void getStreamingDriverIsochIDs(std::vector<UInt32>&) override {}
    void restoreInitialSelChannels() override {}
    UInt32 GetMaxBusSpeedToDevice() override { return 0; }
};

class StubTarnBusManager : public StubTarnObject<VelmorTarn::ITarnBusManager> {
public:
    // Nothing is written, but the caller's own stream must come back so that chained output keeps
    // working.
    std::ostream& debug(std::ostream& out) override { return out; }
    VelmorTarn::ITarnDevice* getConnectionManagerDevice() override { return nullptr; }
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>&, bool) override {}
    VelmorTarn::Subject* getBusChangeSubject() override { return nullptr; }
    void forceRecache() override {}
    std::vector<UInt32> getAvailableSampleRates(bool) override { return {}; }
    void setSampleRate(UInt32) override {}
    void setBusManagerSampleRate(UInt32) override {}
    UInt32 getSampleRate() override { return 0; }
    void setNickname(std::string) override {}
    std::string getNickname() override { return {}; }
    void addPlaceholderDevices(std::vector<VelmorTarn::ITarnDevice*>&) override {}
    void destroyAllPlaceholderDevices() override {}
    VelmorTarn::ITarnDevice* getClockMaster() override { return nullptr; }
    VelmorTarn::ItCMS* getItCMS() override { return nullptr; }
    void clearUnconnectedDevices() override {}
    // The only setter in these stubs that keeps its value. The member comes from the interface,
    // not from this class, and holds a plain pointer: the device must outlive its use through
    // getIDeviceObject.
    void setIDeviceObject(VelmorTarn::ITarnDevice* device) override { m_iDeviceObject = device; }
    VelmorTarn::ITarnDevice* getIDeviceObject() override { return m_iDeviceObject; }
};

// The answer of every stubbed transporter operation: unimpErr for a status, else empty, zero or false.
template <class Result, class... Arguments>
Result stubAnswer(const Arguments&...) {
    // The choice is made on the type at compile time. OSStatus is an alias of an integer type, so
    // an operation returning that same integer type for another purpose would get unimpErr too; a
    // UInt32 result gives 0. The arguments are accepted but not read, so output pointers stay
    // unwritten.
    if constexpr (std::is_same_v<Result, OSStatus>) {
        return unimpErr;
    } else {
        return Result{};
    }
}

// Its operations are generated from the operation list, so a new entry there is stubbed without an
// edit here.
class StubMetaTransporter : public CMetaTransporter {
public:
// For a status operation with arguments (stream, value) the body becomes return
// stubAnswer<OSStatus>(stream, value).
#define TARN_STUB_OPERATION(Result, Name, Parameters, Arguments, Qualifier) \
    Result Name Parameters Qualifier override { return stubAnswer<Result> Arguments; }
    // The third group is left out so that the inherited bodies of GetOutputBandwidth and
    // GetOutputNumSequences run against the stubs. They call the other operations virtually, so a
    // test steers them by overriding those. With nothing overridden, GetOutputBandwidth stops at
    // its first query and returns unimpErr.
    TARN_TRANSPORTER_OPERATIONS(TARN_STUB_OPERATION, TARN_STUB_OPERATION, TARN_TRANSPORTER_OMIT)
#undef TARN_STUB_OPERATION
};

}  // namespace tarn_test
