// A plug of a placeholder device, with the stream values of a plug read from a configuration. It keeps what it
// is given instead of programming a device; connecting a live output to it stores the source's stream values.
#pragma once

#include <string>
#include <vector>

#include "CTarnPlug.h"

class TarnPlaceholderDevice;
class TarnPlugRead;

class TarnPlaceholderPlug : public CTarnPlug {
public:
    // Takes the read plug's values, unique stream endpoint id, HAL id and metadata container (the read plug
    // keeps none). Fails with 1011 for a plug type other than audio, MIDI or word clock.
    TarnPlaceholderPlug(TarnPlaceholderDevice* device, TarnPlugRead* read);
    // Takes down every connection (the peers stay), then the plug goes.
    ~TarnPlaceholderPlug() override;

    std::string getPlugName() override;
    std::string getName() const override;
    OSStatus setPlugName(const std::string& name) override;
    void getSampleRateList(std::vector<UInt32>& rates) override;
    void getDataTypeList(std::vector<UInt32>& dataTypes) override;
    void getConnections(std::vector<VelmorTarn::ITarnPlug*>& peers) override;
    UInt32 getSampleRate() override;
    void setSampleRate(UInt32 rate) override;
    UInt32 getSequenceNumber() override;
    UInt32 getSubsequenceNumber() override;
    OSStatus setSequenceNumber(UInt32 number) override;
    OSStatus setSubsequenceNumber(UInt32 number) override;
    UInt32 getDataType() override;
    void setDataType(UInt32 dataType) override;
    UInt32 getIsochChannel() override;
    OSStatus setIsochChannel(UInt32 channel) override;
    void connectSource(CTarnPlug* destination, bool defer) override;
    void connectDestination(CTarnPlug* source, bool defer) override;
    bool isPlaceholder() override;
    void setIsPlaceholder(bool placeholder) override;

private:
    // The name is the base's m_plugName, set from the read plug.
    UInt32 m_sampleRate;
    std::vector<UInt32> m_sampleRateList;
    std::vector<UInt32> m_dataTypeList;
};
