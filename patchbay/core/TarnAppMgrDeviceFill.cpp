// Filling the model from the live devices and the bundle's tables: presence, model ids and word-clock state read
// through the wrapper, the ZK16 card's mode, plug counts per model, plug names numbered per model, and the scan
// that numbers the word-clock masters.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnConnectionSaverEx.h"
#include "TarnMessageBox.h"
#include "TarnModelWalk.h"
#include "TarnWrapDevices.h"
#include "TarnWrapDevice.h"

namespace {

// A HAL property value fits this buffer, its terminator included.
constexpr std::uint32_t kPropertySize = 256;
// The error check waits this long after a scan of the network.
constexpr long kErrorCheckDelayMs = 3000;
constexpr int kBusGenerationChanged = -4163;
constexpr int kSpeedMismatch = -4164;
// The transporters give their device's firmware version as name string 6; the enabler's own enumeration of name
// strings has no version, and a device whose transporter has none answers with a failure.
constexpr std::uint32_t kVersionNameString = 6;

// A HAL property of a device; nothing when it cannot be read.
std::optional<std::string> Property(WrapHandle device, const char* name) {
    char key[kPropertySize] = {0};
    TarnFormatText(key, sizeof key, "%s", name);
    char value[kPropertySize] = {0};
    if (wrap_device_getHALProperty(device, key, value, sizeof value) == 0) return std::nullopt;
    return std::string(value);
}

// Writes a decimal number into the node list's text, into the buffer it has or a new one.
void WriteDecimal(CTarnNodeList& list, char* (CTarnNodeList::*get)() const, void (CTarnNodeList::*set)(char*),
                  std::uint32_t value) {
    if ((list.*get)() == nullptr) (list.*set)(DupXMLstr(nullptr));
    TarnFormatText((list.*get)(), kTarnTextSize, "%u", value);
}

// The device's version text, without the control characters some transporters keep in it (a length byte);
// empty when its transporter keeps none or the enabler cannot ask it.
std::string VersionText(WrapHandle device) {
    const char* text = nullptr;
    try {
        text = wrap_device_getNameString(device, kVersionNameString);
    } catch (long) {
        return {};
    }
    std::string version;
    for (const char* c = text; c != nullptr && *c != 0; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x20) version.push_back(*c);
    }
    return version;
}

// Writes the device's version into a node's text, into the buffer it has or a new one.
void WriteVersion(CTarnBaseNode* node, const std::string& version) {
    if (node == nullptr) return;
    node->SetVersion(DupXMLstr(version.c_str(), node->GetVersion()));
}

// The HAL property in which a device tells the rates it can be set to, decimal numbers apart by commas ("44100,
// 48000"): a KSV over the plug layouts it can switch to, a ZK16 card those of its mode.
constexpr char kSupportedRatesProperty[] = "SupportedSFCList";
constexpr std::uint32_t kAudioPlugType = 0;
constexpr std::uint32_t kMIDIPlugType = 1;

// The rates a list holds, as bits of the rate masks; rates without a bit add none.
std::uint32_t RateMaskOf(const std::vector<std::uint32_t>& rates) {
    std::uint32_t mask = 0;
    for (std::uint32_t rate : rates) mask |= CTarnAppMgr::GetFsBit(rate);
    return mask;
}

// The rates a property value lists; what is no number adds none.
std::vector<std::uint32_t> RatesIn(const std::string& list) {
    std::vector<std::uint32_t> rates;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::size_t first = list.find_first_not_of(' ', start);
        const std::size_t last = list.find_last_not_of(' ', comma == 0 ? 0 : comma - 1);
        std::uint32_t rate = 0;
        if (first < comma && last != std::string::npos && last >= first) {
            const char* end = list.data() + last + 1;
            const auto [stop, error] = std::from_chars(list.data() + first, end, rate);
            if (error == std::errc() && stop == end) rates.push_back(rate);
        }
        start = comma + 1;
    }
    return rates;
}

// What the device says of itself: its plugs at the rate it runs at, the rates it tells and those its plug-in lists.
// A device whose plugs or rates the enabler cannot list (it is not open) says none of them.
STarnDeviceSays DeviceSays(WrapHandle device) {
    STarnDeviceSays says;
    try {
        says.plugs.audioIn = wrap_device_getNumPlugs(device, true, kAudioPlugType);
        says.plugs.audioOut = wrap_device_getNumPlugs(device, false, kAudioPlugType);
        says.plugs.midiIn = wrap_device_getNumPlugs(device, true, kMIDIPlugType);
        says.plugs.midiOut = wrap_device_getNumPlugs(device, false, kMIDIPlugType);
        says.rate = wrap_device_getSampleRate(device);
        says.plugsTold = true;
    } catch (...) {
        says = STarnDeviceSays{};
    }
    try {
        says.listedMask = RateMaskOf(wrap_device_getSampleRates(device));
    } catch (...) {
        says.listedMask = 0;
    }
    if (const std::optional<std::string> rates = Property(device, kSupportedRatesProperty)) {
        says.rateMask = RateMaskOf(RatesIn(*rates));
    }
    return says;
}

}  // namespace

void CTarnAppMgr::SetRealDataFromEnabler(CTarnNodeList* node) {
    if (node == nullptr) return;
    node->SetStatus(0);
    node->SetDeviceSays({});
    CTarnAudioNode* audio = node->GetAudioNode();
    const std::uint64_t guid = audio != nullptr ? audio->GetGuid() : kTarnUnsetID;
    TarnVisitWrapDevices([&](WrapHandle device) {
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        // The computer's own node is there whenever the wrapper lists a device.
        if (guid == 0) {
            node->SetStatus(1);
            return TarnVisitNext::Device;
        }
        if (found != guid) return TarnVisitNext::Device;
        node->SetStatus(1);
        const WrapModelID ids = wrap_device_getHALID(device);
        WriteDecimal(*node, &CTarnNodeList::GetVendorID, &CTarnNodeList::SetVendorID, ids.vendorID);
        WriteDecimal(*node, &CTarnNodeList::GetModelID, &CTarnNodeList::SetModelID, ids.modelID);
        if (audio != nullptr) audio->SetModuleID(ids.modelID);
        if (node->GetMIDINode() != nullptr) node->GetMIDINode()->SetModuleID(ids.modelID);
        const std::string version = VersionText(device);
        WriteVersion(audio, version);
        WriteVersion(node->GetMIDINode(), version);
        node->SetDeviceSays(DeviceSays(device));
        // Only kept: whether the report becomes the node's role depends on what the model stands for.
        const std::optional<std::string> master = Property(device, "IsWordClockMaster");
        if (audio != nullptr) {
            if (!master || master->find("Off") != std::string::npos) audio->GetWClkNode()->SetReportedMaster(-1);
            else if (master->find("On") != std::string::npos) audio->GetWClkNode()->SetReportedMaster(1);
        }
        return TarnVisitNext::Device;
    });
}

void CTarnAppMgr::SetRealDataZK16TarnMode(CTarnInterfaceList* interfaceList) {
    for (std::uint32_t b = 0; interfaceList != nullptr && b < interfaceList->GetNumberOfBuses(); ++b) {
        CTarnBusList* bus = interfaceList->GetBusList(b);
        for (CTarnNodeList* list = bus != nullptr ? bus->GetRootNode() : nullptr; list != nullptr;
             list = list->GetNextNode()) {
            if (list->GetElementType() != kComputerElement && list->IsZK16Card()) SetZK16TarnMode(list);
        }
    }
}

void CTarnAppMgr::SetZK16TarnMode(CTarnNodeList* node) {
    if (node == nullptr || node->GetAudioNode() == nullptr) return;
    const std::uint64_t guid = node->GetAudioNode()->GetGuid();
    TarnVisitWrapDevices([&](WrapHandle device) {
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        if (found != guid || wrap_device_isStreamingDriver(device) != 0) return TarnVisitNext::Device;
        const std::optional<std::string> mode = Property(device, "CurrentMode");
        if (mode && mode->find("ZC2") != std::string::npos) node->SetMode(1);
        else if (mode && mode->find("Others") != std::string::npos) node->SetMode(0);
        return TarnVisitNext::Device;
    });
}

void CTarnAppMgr::SetPropatylistData(bool fromDevices, bool renamePlugs) {
    CTarnInterfaceList* interfaceList = GetInterfaceList(0);
    if (interfaceList == nullptr) return;
    std::map<std::uint64_t, CTarnNodeList*> byGuid;
    for (std::uint32_t b = 0; b < interfaceList->GetNumberOfBuses(); ++b) {
        CTarnBusList* bus = interfaceList->GetBusList(b);
        if (bus == nullptr) continue;
        bus->SetOwner(interfaceList);
        for (CTarnNodeList* list = bus->GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            if (fromDevices) SetRealDataFromEnabler(list);
            SetPropatylistDeviceData(list, true, true);
            list->SetOwner(bus);
            CTarnAudioNode* audio = list->GetAudioNode();
            if (list->GetElementType() == kComputerElement && audio != nullptr) RebuildComputerPlugs(*list);
            if (audio != nullptr) byGuid[audio->GetGuid()] = list;
        }
        // Every node's own master state is known now.
        SettleComputerClock(*bus);
    }
    // Connected devices of one model are numbered in GUID order, so their plugs keep telling them apart.
    std::map<std::string, std::uint32_t> seen;
    for (const auto& [guid, list] : byGuid) {
        std::uint32_t number = 0;
        if (CheckDeviceIsConnected(list)) {
            const char* sub = list->GetSubModuleName();
            number = seen[sub != nullptr ? sub : ""]++;
        }
        if (IsPlugRenaming() && renamePlugs) SetOriginalPlugName(list, number);
    }
}

int CTarnAppMgr::SetNumberOfPlug(bool input, CTarnAudioNode* node, std::uint32_t count) {
    if (node == nullptr) return 0;
    unsigned long status = 0;
    CTarnConnectionSaverEx saver(this, status, node->GetGuid(), input, true);
    if (status == 0) {
        for (std::uint32_t j = 0; j < node->GetNumberOfAvailIsochID(input); ++j) {
            node->SetNumberOfSeq(input, node->GetIsochID(input, j), count);
        }
        GetAudioPlugInfo(node, node->GetGuid(), 0, input, count, 1);
    }
    if (status != 0) AfxMessageBox(static_cast<short>(IsLocalDevice(node) == 1 ? 41 : 38), 64, 0);
    return static_cast<int>(status);
}

void CTarnAppMgr::DetectAllNode(std::uint32_t interfaces, CTarnInterfaceList* array, int progressSteps) {
    InitErrStatusParam();
    const int per = progressSteps / 7;
    for (std::uint32_t i = 0; array != nullptr && i < interfaces; ++i) array[i].ResetIsochChMap();
    // The read pass: connection points, then the sequence status of each side.
    bool stopped = false;
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        CTarnNodeList* list = bus.GetRootNode();
        for (std::uint32_t n = 0; n < bus.GetNumberOfDevice() && list != nullptr; ++n, list = list->GetNextNode()) {
            CTarnAudioNode* audio = list->GetAudioNode();
            CTarnMIDINode* midi = list->GetMIDINode();
            if (GetAudioConnectionPoint(audio) == kBusGenerationChanged ||
                GetWClkConnectionPoint(audio) == kBusGenerationChanged ||
                GetMIDIConnectionPoint(midi) == kBusGenerationChanged) {
                m_errCountdown = kErrorCheckDelayMs;
                stopped = true;
                return true;
            }
            const std::uint32_t master = audio != nullptr ? audio->GetWClkNode()->IsMasterNode() : 0;
            GetAudioSeqStatus(audio, true, master);
            GetAudioSeqStatus(audio, false, master);
            GetMIDISeqStatus(midi, true, 0);
            // A change on the MIDI outputs ends the pass; the error watch goes over the rest later.
            if (GetMIDISeqStatus(midi, false, 0)) return true;
        }
        return false;
    });
    if (stopped) return;
    NumberWordClockMasters();
    if (SetOutSpeedAll(interfaces, array, GetProgressPtr(), per != 0) == kSpeedMismatch && GetBusSpeed() == 200) {
        SetDisableNode(interfaces, array, 400);
    }
    m_errCountdown = kErrorCheckDelayMs;
}
