// Stands in the model for a device of a restored configuration that is not on the bus: its identity, names,
// sample rate and plugs come from the device as read from the file, and it never talks to hardware. The bus
// manager lists placeholders beside its live devices; a present device of the same model may take one's place.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CTarnDevice.h"
#include "TransporterModelID.h"

class TarnDeviceRead;
class TarnPlaceholderPlug;

class TarnPlaceholderDevice : public CTarnDevice {
public:
    // Belongs to no bus and no bus manager until a bus manager takes it over.
    TarnPlaceholderDevice();
    // Deletes the plugs, in order; a plug's connections to live plugs are taken down first.
    ~TarnPlaceholderDevice() override;

    // Copies identity, names, kind and profile sample rate, takes over the read device's metadata container
    // (the read device keeps none), and makes one placeholder plug per read plug. A plug of a type the model
    // does not know fails with 1011; the plugs made so far stay with the device.
    void populateFromReadDevice(TarnDeviceRead* read);
    void populatePlugs(TarnDeviceRead* read);

    // VelmorTarn::ITarnDevice, answered from the stored values.
    bool isOpen() const override;
    OSStatus open() override;
    OSStatus close() override;
    UInt32 getConnectionGeneration() override;
    void enumerateNameStrings(std::map<unsigned int, std::string>& names) override;
    std::string getNameString(unsigned int index) override;
    OSStatus setNameString(unsigned int index, const std::string& value) override;
    OSStatus identify(UInt32 count) override;
    void getPlugTypeList(bool isDst, std::vector<UInt32>& types) override;
    void getPlugIds(bool isDst, UInt32 type, std::vector<unsigned int>& ids) override;
    UInt32 getNumPlugs(bool isDst, UInt32 type) override;
    VelmorTarn::ITarnPlug* getPlug(bool isDst, UInt32 type, UInt32 plugId) override;
    UInt64 getGUID() const override;
    bool isOnline() const override;
    UInt16 getNodeID(UInt32* generation) const override;
    bool canCreatePlugsOnDemand() const override;
    bool isStreamingDriver() const override;
    using CTarnDevice::addDynamicPlug;
    // The older form without the two names; fails with 1013 like the other.
    UInt32 addDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence, UInt32 subSequence,
                          UInt32 dataType, unsigned int sampleRate, unsigned int channel);
    void deleteDynamicPlug(bool isDst, UInt32, UInt32 plugType, UInt32, unsigned int plugId) override;
    void start(bool isDst) override;
    void stop(bool isDst) override;
    bool isConnected() override;
    std::vector<char> getHALPropertyList() const override;
    OSStatus getHALProperty(const std::string& name, std::string& value) override;
    bool setHALProperty(const std::string& name, const std::string& value) override;
    TransporterModelID getHALID() override;
    UInt32 getMaxBusSpeed() override;
    UInt32 getBusSpeed() override;
    void setBusSpeed(UInt32 speed) override;
    void setSampleRate(UInt32 rate) override;
    UInt32 getSampleRate() override;
    VelmorTarn::ITarnPlug* getPlug(UInt32 plugId) override;
    void getPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) override;
    UInt32 getType() override;
    bool isPlaceholder() override;
    void setIsPlaceholder(bool placeholder) override;
    void getStreamingDriverIsochIDs(std::vector<UInt32>& ids) override;
    void restoreInitialSelChannels() override;
    CTarnPlugContainer* createPlugConainer(bool isDst, UInt32 type) override;

private:
    UInt64 m_guid = 0;
    TransporterModelID m_halID{0, 0};
    std::string m_vendorName;
    std::string m_modelName;
    std::string m_nickName;
    UInt32 m_deviceKind = 2;  // 0 the computer, 1 a transporter device, 2 any other
    UInt32 m_sampleRate = 0;
    std::vector<TarnPlaceholderPlug*> m_plugs;  // owned
};
