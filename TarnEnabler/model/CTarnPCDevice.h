// The computer itself as a node of the network: the streaming driver. Its transporter drives the kernel stream
// device, and its plugs are made on demand, one per stream created for a connection, and go with the last
// connection. The bus manager builds exactly one, for node 0, and keeps it open for its whole life.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include "CTarnDevice.h"
#include "MacTypes.h"

class CPCTransporter;
class CTarnBus;
class CTarnBusManager;

class CTarnPCDevice : public CTarnDevice {
public:
    // Makes the computer's transporter on the bus; fails with 1015 when the kernel stream device cannot be
    // opened.
    CTarnPCDevice(CTarnBus* bus, UInt16 nodeID, CTarnBusManager* busManager);
    ~CTarnPCDevice() override;

    // Beeps count times.
    OSStatus identify(UInt32 count) override;
    bool canCreatePlugsOnDemand() const override;
    bool isStreamingDriver() const override;
    // Creates a stream on the computer and a plug for it; the new plug's id, or 4098 for a plug type the
    // device has no container for.
    UInt32 addDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence, UInt32 subSequence,
                          UInt32 dataType, unsigned int sampleRate, unsigned int channel, const std::string& first,
                          const std::string& second) override;
    // Destroys the plug's stream and, except for the input clock plug, the plug. An output stream that no plug of
    // the computer uses any more goes whole, with the placeholders that kept its layout; when the input clock plug
    // goes, so does every such output stream (the one the computer sent while it followed a clock).
    void deleteDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence,
                           unsigned int plugId) override;
    // Neither applies to the computer: both fail with 1013.
    void getStreamingDriverIsochIDs(std::vector<UInt32>& ids) override;
    void restoreInitialSelChannels() override;
    CTarnPlugContainer* createPlugConainer(bool isDst, UInt32 type) override;
    CPCTransporter* pcTransporter() const { return m_pcTransporter; }

protected:
    // The computer's output streams go by their isochronous ids, which need not run from 0: a stream that went
    // leaves its id unused while later streams keep theirs.
    std::vector<UInt32> outputStreams() override;

private:
    // An output stream whose channel another client took after a bus reset moves as a device's output does
    // (ReplacementChannels), and the inputs connected to its plugs follow it: the transporter asks this.
    class ChannelMoves;
    std::unique_ptr<ChannelMoves> m_channelMoves;
    // Whether an output plug of the computer is on the output stream.
    bool usesOutputStream(UInt32 isochID);
    // Destroys the output stream when no output plug of the computer is on it and it holds only placeholders.
    void destroyIfUnused(UInt32 isochID);

    // The same object as m_transporter, which owns it.
    CPCTransporter* m_pcTransporter = nullptr;
};
