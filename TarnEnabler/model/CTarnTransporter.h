// A node of the network driven by its transporter plug-in: every device on the bus but the computer. Besides
// what every device does, it holds the node's output isochronous channels on the bus while its output streams
// (taken when output streaming starts, given back when the last output connection goes), draws stream ids
// for its output streams from the service object, and remembers the channel selections the device had when it
// was found so that they can be put back.
#pragma once

#include <string>
#include <vector>

#include "CTarnDevice.h"
#include "HeldForSilentDevices.h"
#include "IEEE1394Objects.h"
#include "MacTypes.h"
#include "RestorableDevice.h"
#include "TarnSentinels.h"

class CPlugInManager;
class CTransporter;

class CTarnTransporter : public CTarnDevice, public RestorableDevice {
public:
    // Loads the node's plug-in and reads the device's channel selections. Fails with 1003 when the plug-in
    // cannot make a transporter, 1007 when it made none; a failure of the plug-in itself passes through.
    CTarnTransporter(CTarnBus* bus, IEEE1394DeviceObject* deviceObject, CPlugInManager* plugInManager,
                     CTarnBusManager* busManager);
    // Closes the device and gives back the channels it still holds in the bus generation that it took them in.
    ~CTarnTransporter() override;

    // Draws one stream id per output stream from the service object on every call, then opens the device; a
    // device found streaming already is taken to hold its channels.
    OSStatus open() override;
    // 0 when open, 4109 when not; nothing is sent to the node.
    OSStatus identify(UInt32 count) override;
    bool canCreatePlugsOnDemand() const override;
    bool isStreamingDriver() const override;
    // Output: takes the channels first, and after a bus reset the bandwidth the output held, unless the automatic
    // allocation is off.
    void start(bool isDst) override;
    // As start, after a bus change: a failure because another bus reset has taken the device's claim since fails
    // nothing, and stops nothing; that reset's handling starts the device again.
    void startAfterBusChange(bool isDst) override;
    // Output: gives the channels back once the device has stopped, when no output connection remains, unless
    // the automatic allocation is off or the device is unavailable.
    void stop(bool isDst) override;
    void getStreamingDriverIsochIDs(std::vector<UInt32>& ids) override;
    // Puts the input, then the output channel selection back as it was when the device was found.
    void restoreInitialSelChannels() override;
    // Takes every output stream's channel on the bus (1002 when the bus or the device does not answer). A stream
    // whose channel another client holds moves to a free one that none of the network's connections is on
    // (ReplacementChannels), and every input connected to it follows; 1012 when none is left. On failure nothing
    // stays taken.
    void allocateIsochChannels() override;
    // Gives the channels back (1002 when the bus does not answer); nothing while the device is unavailable.
    void deallocateIsochChannels();
    // After a bus reset: the transporter takes again the bandwidth its running output held (CTransporter keeps
    // what and in which generation). One the resource manager has no room for any more has stopped: 1005, 1002
    // when the bus does not answer, the device named in the trace.
    void takeOutputBandwidthAgain();
    CTarnPlugContainer* createPlugConainer(bool isDst, UInt32 type) override;

    // RestorableDevice: the restorer switches the automatic allocation off while it restores connections.
    void setAutoAllocateIsochChannels(bool enabled) override { m_autoAllocateIsochChannels = enabled ? 1 : 0; }
    bool isochChannelsAllocated() const { return m_isochChannelsAllocated != 0; }
    // The channels taken on the bus for the output streams, and the bus generation they were taken in.
    const std::vector<UInt32>& heldChannels() const { return m_heldChannels; }
    UInt32 heldGeneration() const { return m_heldGeneration; }
    // The plug-in's transporter, through which the bus manager claims the node; the device owns it.
    CTransporter* deviceTransporter() const { return m_deviceTransporter; }

    // What the output holds at the resource manager where it cannot be stopped (CTarnTransporterHoldings.cpp).
    // Whether the output may transmit on what its start took (DeviceRunning's rule).
    bool outputMayStillTransmit();
    // Its channels and units, for the bus manager to keep taken once this device goes: the device forgets them, so
    // that neither a stop nor its destruction gives any back.
    OutputHoldings giveUpHoldings();
    // After a bus reset, while a stop of the output that no connection uses is owed: the device, claimed again, is
    // told to stop; what it holds is taken again in the new generation while it still does not stop.
    void holdAgainWhileStopOwed();
    // A device made for a node that answers again takes over what was kept for it: held as its running output's,
    // to go back when the output stops; given back at once where the output no longer runs.
    void takeOverHoldings(const OutputHoldings& held);

private:
    // Gives back the channels held when they were taken in this generation; a bus reset frees every channel, so
    // after one they are no longer ours to give back and are only forgotten. 1002 when a release fails.
    void releaseHeldChannels(UInt32 generation);
    void forgetHeldChannels();
    void startDirection(bool isDst, bool afterBusChange);
    // The output's resources taken (again), then the output started; a failure stops it (abandonOutput), unless
    // this start after a bus change met another reset that took the device's claim.
    void startOutput(bool afterBusChange);
    // After a failed output start: the output stopped, the channels held in this generation given back.
    void abandonOutput();
    // The output's channels, then its bandwidth, in one bus generation: a bus reset in the middle voids what was
    // taken before it, and the taking starts again in the new generation (RideOutResets.h). The last failure
    // otherwise.
    void takeOutputResources();
    // The channels the network's connections are on, which a replacement channel must not be.
    UInt64 networkChannels();
    // An output that did not answer a stop (after a failed start, a failed connection or a disconnection) is told
    // to stop again once nothing uses it; when it answers, what its start took goes back at once rather than at
    // the next bus reset.
    void stopOutputLeftRunning();
    // The node's output channels as it reports them now, taken to be held (a device found streaming).
    void adoptRunningChannels();
    // What the holdings hold in the current generation becomes the output's own.
    void adoptHoldings(const OutputHoldings& held);

    UInt32 m_isochChannelsAllocated = 0;
    CTransporter* m_deviceTransporter = nullptr;
    UInt32 m_autoAllocateIsochChannels = 1;
    std::vector<UInt32> m_streamingDriverIsochIDs;
    std::string m_initialSelOutputChannels;
    std::string m_initialSelInputChannels;
    // The channels taken on the bus and the bus generation they were taken in.
    std::vector<UInt32> m_heldChannels;
    UInt32 m_heldGeneration = VelmorTarn::kNoGeneration;
};
