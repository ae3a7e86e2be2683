// The library's process-wide state: the service object, the plug-in manager and bus managers it owns, the
// word-clock master it connects clock plugs to, the loading and MIDI-restart flags and the preset metadata.
// Made when the library is loaded, in member order; the library runs on one thread and takes no lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "LeftSending.h"
#include "MetadataHelper.h"
#include "NetworkSending.h"
#include "PutBack.h"
#include "SubjectMux.h"
#include "TarnWrap.h"

namespace VelmorTarn {
class ItCMS;
class ITarnBusManager;
class ITarnDevice;
}  // namespace VelmorTarn

// Application-property key: "1" while a multi-device preset is loaded and valid, "0" once it is not.
extern const std::string g_strDisableChanSelectionControls;

struct WrapState {
    std::vector<VelmorTarn::ITarnBusManager*> m_busMgrList;  // owned; bus number N is element N
    // Re-raises every bus manager's bus-change subject; nothing in the library observes it.
    SubjectMux m_busResetSubject;
    MetadataHelper m_metadataHelper;  // the preset metadata of the first bus manager

    VelmorTarn::ItCMS* m_pItCMS = nullptr;  // one reference, never given back
    std::unique_ptr<CPlugInManager> m_PlugInManager;
    VelmorTarn::ITarnDevice* m_clockMaster = nullptr;
    bool m_streamingDeviceisClckMstr = false;  // stored for clients; nothing here reads it
    bool m_bLoading = false;
    bool m_midiRestartFlg = false;
    // What other programs had left sending when the network was last disconnected for a load (by WrapDisconnectAll,
    // or by the load itself where none read it first), until that load succeeds or the put-back after it reads it.
    std::optional<VelmorTarn::LeftSending> m_leftSending;
    // What the last put-back did (WrapGetOthersStopped, WrapGetNotPutBack, WrapGetPutBackSending), until the next
    // disconnection or load begins.
    std::optional<VelmorTarn::PutBack> m_putBack;
    // The last reading of what every device says of its output (WrapReadNetworkSending) and the bus generation it
    // was taken in, kept for the disconnection or load that follows in that generation, which uses it up.
    struct KeptNetworkSending {
        VelmorTarn::NetworkSending reading;
        UInt32 generation = 0;
    };
    std::optional<KeptNetworkSending> m_networkSending;
    // What the last WrapTakeDownStoppedStreams took down (WrapGetStoppedStreams), until the next.
    std::vector<WrapStoppedStream> m_stoppedStreams;

    // Forgets all three: the network is read anew before anything disconnects it again.
    void forgetLeftSending() {
        m_leftSending.reset();
        m_putBack.reset();
        m_networkSending.reset();
    }

    // The first bus manager, or null on a computer without a FireWire interface.
    VelmorTarn::ITarnBusManager* firstBusManager() const {
        return m_busMgrList.empty() ? nullptr : m_busMgrList.front();
    }
};

WrapState& wrapState();

// Helpers of the exported functions, not exported themselves.
void deleteBusMgr(VelmorTarn::ITarnBusManager* busManager);
void forceRecacheHelper(VelmorTarn::ITarnBusManager* busManager);
// Marks a multi-device preset invalid once one of its devices has gone.
void busChangeEvent();
bool getMultipleDevicesConnected();
// Reads the first bus manager's preset metadata.
void setMetadata();
void presetValid();
void presetInvalid();
void restoreDevicesInitialSelChannels();

// The steps of the streaming-driver connections.
class ChannelMap;
void enumAndCreatePlugs(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* driver, bool isDst,
                        UInt32 streamKey, UInt32 plugType, UInt32 dataType, UInt32 first, UInt32 count, bool all);
void enumAndCreatePlugsWithChannelMap(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* driver, bool isDst,
                                      UInt32 streamKey, UInt32 plugType, UInt32 dataType, ChannelMap& map,
                                      bool firstFlag);
bool isIsochChanShared(VelmorTarn::ITarnDevice* device);
void findAndDisconnectPlugs(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* peer, bool isDst);
// A device's word of its output as the library's callers read it (kWrapDeviceSends, ...).
uint32_t wrapSays(VelmorTarn::DeviceSays says);
// What every device says of its output: the reading WrapReadNetworkSending kept, where it was taken in the bus
// generation of now, used up; else the devices read now.
VelmorTarn::NetworkSending takeNetworkSending();
// Names the "Tarn Network" CoreMIDI entities after the driver's MIDI plug nicknames.
void fixUpMidiPlugNames(WrapHandle streamingDriver);
