// One stream endpoint of a device: an output (source) or input (destination) of audio, MIDI or word clock.
// Other deliverables reach plugs only through this interface, so the order of the operations is fixed. A
// direction flag is true for input and false for output; status results are 0 on success.
#pragma once

#include <string>
#include <vector>

#include "ITarnObject.h"
#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

// Plug type codes.
inline constexpr UInt32 kPlugTypeAudio = 0;
inline constexpr UInt32 kPlugTypeMIDI = 1;
inline constexpr UInt32 kPlugTypeWordClock = 0x1000;  // the SYT clock of a stream
inline constexpr UInt32 kPlugTypeVoid = 0xFFFFFFFF;

// Data type codes of what a plug's sequence carries.
inline constexpr UInt32 kDataTypeIEC60958 = 0;
inline constexpr UInt32 kDataTypeRaw = 0x40;
inline constexpr UInt32 kDataTypeMIDI = 0x80;
inline constexpr UInt32 kDataTypeSYTClock = 0x1000;  // every word-clock plug's data type
inline constexpr UInt32 kDataTypeNone = 0xFFFFFFFF;  // no data type set

// A plug with this id counts as invalid.
inline constexpr UInt32 kInvalidPlugID = 0xFFFFFFFF;

class ITarnPlug : public ITarnObject {
public:
    virtual bool isDestination() const = 0;
    virtual UInt32 getPlugType() const = 0;
    virtual UInt32 getPlugID() = 0;
    virtual std::string getPlugName() = 0;
    virtual OSStatus setPlugName(const std::string& name) = 0;
    virtual void getSampleRateList(std::vector<UInt32>& rates) = 0;
    virtual void getDataTypeList(std::vector<UInt32>& dataTypes) = 0;
    virtual UInt32 getDataType() = 0;
    virtual UInt32 getSampleRate() = 0;
    // Inserts the connected peers, in connection order, at the front of the list.
    virtual void getConnections(std::vector<ITarnPlug*>& peers) = 0;
    virtual UInt32 getIsochChannel() = 0;
    virtual OSStatus setIsochChannel(UInt32 channel) = 0;
    virtual UInt32 getSequenceNumber() = 0;
    virtual UInt32 getSubsequenceNumber() = 0;
    // defer: leave the devices stopped; a caller making many connections starts them itself at the end.
    virtual void connect(ITarnPlug* peer, bool defer) = 0;
    virtual void disconnect(ITarnPlug* peer, bool defer) = 0;
    virtual ITarnDevice* getParentDevice() = 0;
    virtual UInt32 getIsochID() = 0;
    virtual UInt32 getSeqID() = 0;
    virtual UInt32 getSubSeqID() = 0;
    virtual std::string getPlugDataTypeString(UInt32 dataType) = 0;
    virtual void setSampleRate(UInt32 rate) = 0;
    virtual void setDataType(UInt32 dataType) = 0;
    virtual std::string getOSChannelIdentifier() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getNickName() const = 0;
    virtual void setNickName(const std::string& nickName) = 0;
    // The braced UUID text by which saved configurations identify the plug.
    virtual std::string getUniqueStreamEndpointId() const = 0;
    virtual void setUniqueStreamEndpointId(const std::string& id) = 0;
    virtual bool isPlaceholder() = 0;
    virtual void setIsPlaceholder(bool placeholder) = 0;
    // The plug's stable identifier within its device model, as the transporter reports it.
    virtual std::string getPlugHALID() = 0;
    virtual void setPlugHALID(const std::string& id) = 0;
};

}  // namespace VelmorTarn
