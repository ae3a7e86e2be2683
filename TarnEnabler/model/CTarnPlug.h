// One stream endpoint of a device: an output (source) or input (destination) of audio, MIDI or word clock.
// A plug knows where its data travels inside its device's isochronous streams (stream id, sequence,
// sub-sequence) and reads and writes those settings through the device's transporter. Connecting a source to a
// destination links the two plugs, routes the destination to the source's channel, sequence and sub-sequence,
// counts the connection on both devices and restarts their streams.
//
// Word-clock plugs carry no sequence: a device's output clock plugs stand for the SYT time stamps of its
// output streams, its one input clock plug for the channel whose time stamps the device follows (its SYT
// synchronisation channel, none = its own clock).
#pragma once

#include <string>
#include <vector>

#include "CRemoteable.h"
#include "ITarnPlug.h"

class CMetaTransporter;
class CTarnDevice;

class CTarnPlug : public VelmorTarn::ITarnPlug, public CRemoteable {
public:
    // Fails with 1011 for a plug type other than audio, MIDI or word clock, or without a device.
    CTarnPlug(CTarnDevice* device, bool isDst, UInt32 plugType, UInt32 isochID, UInt32 seqID, UInt32 subSeqID,
              UInt32 logicalNumber, UInt32 dataType);
    // Whoever deletes a plug disconnects it first. A plug deleted with connections left makes its peers
    // forget it and both devices stop counting those connections; no stream is touched.
    ~CTarnPlug() override;

    // VelmorTarn::ITarnObject
    std::string getID() override;
    VelmorTarn::Subject* getSubject() override;
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override;
    VelmorTarn::ITarnOpaqueMetadataContainer* detachMetadataContainer() override;
    void setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) override;

    // VelmorTarn::ITarnPlug
    bool isDestination() const override;
    UInt32 getPlugType() const override;
    UInt32 getPlugID() override;
    std::string getPlugName() override;
    OSStatus setPlugName(const std::string& name) override;
    void getSampleRateList(std::vector<UInt32>& rates) override;
    void getDataTypeList(std::vector<UInt32>& dataTypes) override;
    UInt32 getDataType() override;
    UInt32 getSampleRate() override;
    void getConnections(std::vector<VelmorTarn::ITarnPlug*>& peers) override;
    UInt32 getIsochChannel() override;
    OSStatus setIsochChannel(UInt32 channel) override;
    UInt32 getSequenceNumber() override;
    UInt32 getSubsequenceNumber() override;
    void connect(VelmorTarn::ITarnPlug* peer, bool defer) override;
    void disconnect(VelmorTarn::ITarnPlug* peer, bool defer) override;
    VelmorTarn::ITarnDevice* getParentDevice() override;
    UInt32 getIsochID() override;
    UInt32 getSeqID() override;
    UInt32 getSubSeqID() override;
    std::string getPlugDataTypeString(UInt32 dataType) override;
    void setSampleRate(UInt32 rate) override;
    void setDataType(UInt32 dataType) override;
    std::string getOSChannelIdentifier() const override;
    std::string getName() const override;
    std::string getNickName() const override;
    void setNickName(const std::string& nickName) override;
    std::string getUniqueStreamEndpointId() const override;
    void setUniqueStreamEndpointId(const std::string& id) override;
    bool isPlaceholder() override;
    void setIsPlaceholder(bool placeholder) override;
    std::string getPlugHALID() override;
    void setPlugHALID(const std::string& id) override;

    // Statuses, not failures: the transporter's, or for a clock plug 0 for 0 and 0x110B for anything else.
    virtual OSStatus setSequenceNumber(UInt32 number);
    virtual OSStatus setSubsequenceNumber(UInt32 number);
    // Called by disconnect once the plug has no connection left.
    virtual void plugConnectionListEmpty();
    // A diagnostic text of the plug and its peers; nothing parses it.
    std::vector<char> serialiseToXML() override;
    // The two halves of a connection, called by connect on the output plug and on the input plug.
    virtual void connectSource(CTarnPlug* destination, bool defer);
    virtual void connectDestination(CTarnPlug* source, bool defer);

    std::string generateFunctionalName();
    static std::string getPlugTypeString(UInt32 plugType);
    // An audio destination takes its source's rate only when it already runs at it.
    void setSampleRateForConnect(UInt32 rate);
    void disconnectSource(CTarnPlug* destination, bool defer);
    // Takes the destination off its sub-sequence (an input clock plug back to its device's own clock) unless
    // deferred.
    void disconnectDestination(CTarnPlug* source, bool defer);
    // Removes every entry of the peer.
    void removePlugFromConnectionslist(VelmorTarn::ITarnPlug* peer);
    // Disconnects the peers from the last to the first. A plug that disposes of itself with its last
    // connection is not touched again.
    void disconnectAllPeerPlugs(bool defer);
    // Where disconnecting failed and the plug goes all the same: it and its peers forget each other, and a peer left
    // with no connection is told so, as a disconnection tells it (a computer plug then goes).
    void letGoOfPeers();

    // The container's numbering and the stream the container last found the plug in.
    UInt32 getLogicalNumber() const { return m_logicalNumber; }
    void setIsochID(UInt32 isochID) { m_isochID = isochID; }

protected:
    bool isClock() const { return m_plugType == VelmorTarn::kPlugTypeWordClock; }
    bool isInvalid() const { return m_plugID == VelmorTarn::kInvalidPlugID; }
    // The parent device's transporter; fails with 1014 when it has none.
    CMetaTransporter* transporter() const;
    // The parent device's transporter or null.
    CMetaTransporter* transporterOrNull() const;

    UInt32 m_logicalNumber;
    UInt32 m_isochID;
    CTarnDevice* m_parentDevice;
    bool m_isDst;
    UInt32 m_plugDataType;
    UInt32 m_seqID;
    UInt32 m_subSeqID;
    UInt32 m_plugID;
    UInt32 m_plugType;
    std::vector<VelmorTarn::ITarnPlug*> m_connections;
    std::string m_uniqueStreamEndpointId;
    std::string m_plugHALID;
    std::string m_plugName;
    std::string m_nickName;
    VelmorTarn::ITarnOpaqueMetadataContainer* m_metadataContainer = nullptr;

    // The id of the next plug made in this process; ids are never reused.
    static UInt32 m_plugIDCounter;

private:
    void forgetConnectionsQuietly();
};
