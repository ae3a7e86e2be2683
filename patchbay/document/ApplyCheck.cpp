// Apply's checks, each before anything on the network changes: the model's own (word clock, a master that feeds
// another, a network at all), then the document against the network as a look at it finds it (every device there,
// each answering and able to run at its rate, the bus with room for the streams).
#include <cstring>
#include <string>
#include <vector>

#include "ApplyTell.h"
#include "CRoutaDoc.h"
#include "DevicesNotFound.h"
#include "DevicesOffTheRate.h"
#include "ExchangeMessages.h"
#include "HandOffFolder.h"
#include "IRoutaDocWindow.h"
#include "ProgressSteps.h"
#include "RoutaCommandRecords.h"
#include "ScratchNetwork.h"
#include "TarnAlertLists.h"
#include "TarnLeftStreams.h"
#include "TarnMessageBox.h"
#include "TarnModelWalk.h"
#include "TarnWrapDevices.h"

using namespace exchange_messages;

namespace {

// The enabler's word-clock master is the first device whose word-clock output feeds another, and it loads no
// configuration without one: it disconnects every device first and only then refuses, with a code the wrapper
// cannot name. A document whose word-clock outputs all stay unconnected is refused before that, while the
// network still runs as it did.
bool ConnectsAWordClockOutput(const CTarnAppMgr& manager) {
    return TarnVisitBuses(manager, [](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            const CTarnAudioNode* audio = list->GetAudioNode();
            const CTarnWClkNode* clock = audio != nullptr ? audio->GetWClkNode() : nullptr;
            for (std::uint32_t i = 0; clock != nullptr && i < clock->GetOutPlugNum(); ++i) {
                const CTarnWClkPlug* out = clock->GetWClkOut(i);
                if (out != nullptr && out->GetNumberOfConnection() > 0) return true;
            }
        }
        return false;
    });
}

// The live network as the last read-back wrote it ("updatetemp.tnc"), read into a model of its own; one that was
// not read holds nothing.
std::string ReadBackPath() {
    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) return {};
    FSSpec readBack{};
    Str255 name;
    name[0] = static_cast<UInt8>(std::strlen(kUpdateFileName));
    std::memcpy(name + 1, kUpdateFileName, name[0]);
    if (FSMakeFSSpec(folder.volume, folder.dirID, name, &readBack) != noErr) return {};
    return HandOffPath(readBack);
}

// Whether every device answered when the network was read; the alert names those that did not, as their boxes name
// them, with their GUIDs. A device that does not answer would not be stopped by the disconnection, nor take the
// document, nor take back what it held: Apply would leave the network neither as it was nor as the document asks.
bool DevicesAllAnswer(const CTarnAppMgr& manager, const CTarnAppMgr& live, const TarnLiveSending& sending) {
    if (sending.silent.empty()) return true;
    std::vector<std::string> silent;
    for (std::uint64_t guid : sending.silent) silent.push_back(DeviceNamed(guid, manager, live, TarnGuidShown::Always));
    TarnMessageBox(TarnAlertListText(kDevicesSilent, silent), kCaution);
    return false;
}

// Whether every device a load of the file would give a place runs at the file's rate for it; the alert names those
// that do not, each with the rates it runs at.
bool RatesAllRun(const CTarnAppMgr& manager, const std::string& path, bool asTemplate) {
    const std::vector<std::string> off = DevicesOffTheRate(manager, path, asTemplate);
    if (off.empty()) return true;
    TarnMessageBox(TarnAlertListText(kDevicesOffTheRate, off), kCaution);
    return false;
}

}  // namespace

bool CRoutaDoc::ModelReadyForApply() {
    if (m_manager.CheckBeforeBeingReflected(true) == 0 || m_manager.CheckBeforeBeingReflectedMulti(true) == 0) {
        return false;
    }
    if (!ConnectsAWordClockOutput(m_manager)) {
        AfxMessageBox(kNoClockMaster, kCaution, 0);
        return false;
    }
    // Without a network nothing can be applied; the document stays as it is.
    if (!TarnNetworkAvailable()) {
        TellNetworkWent(ApplyHad::ChangedNothing);
        return false;
    }
    return true;
}

std::optional<CRoutaDoc::ApplyFile> CRoutaDoc::CheckWithTheNetwork() {
    const LiveRead read = SyncWithNetwork();
    if (IRoutaDocWindow* window = DocWindow()) window->SetMPPrivateProp(this, false);
    if (read == LiveRead::FolderUnusable) {
        // The hand-off folder cannot be used: the same alert as when Apply finds it so.
        AfxMessageBox(kApplyUnreadable, kCaution, 0);
        return std::nullopt;
    }
    if (read == LiveRead::NothingRead) {
        TellNetworkUnread(Looking::ForApply);
        return std::nullopt;
    }

    ApplyFile file;
    file.asTemplate = m_manager.ChkNodeTemplete();
    StopProgress();
    StartProgress(kProgressApplying);
    if (!WriteApplyFile(file)) return std::nullopt;

    // What the document is weighed against: the bus's free bandwidth now, with what the live network's own streams
    // hold (Apply releases those before it loads). Each device is read once: what it sends, and whether it answers
    // at all; the wrapper keeps the reading for the disconnection, which asks no device again.
    if (LCommander* super = GetSuperCommander()) super->ProcessCommand(cmd_CheckBandwidth, nullptr);
    const TarnLiveSending sending = TarnReadLiveSending();
    ScratchNetwork live(ReadBackPath());
    // Each device's streams are weighed at the speed its registers say they go at. What a device holds is what it
    // says it sends, whether a connection of the read-back asks for it or a program that went left it running.
    const std::uint32_t released = live.Read() ? live.Model().BandwidthGivenBack(sending) : 0;
    // A network that went while it was looked at leaves nothing to weigh the document against.
    if (!TarnNetworkAvailable()) {
        StopProgress();
        TellNetworkWent(ApplyHad::ChangedNothing);
        return std::nullopt;
    }
    // Nothing is disconnected for a document the enabler would not load: one whose devices do not all answer or are
    // not all on the network, that gives a device a rate it cannot run at, or whose streams would not fit the bus.
    if (!DevicesAllAnswer(m_manager, live.Model(), sending) || !DevicesAllFound() ||
        !RatesAllRun(m_manager, file.path, file.asTemplate) ||
        !m_manager.CheckBandWidthBeforeBeingReflected(0, 0, released)) {
        StopProgress();
        return std::nullopt;
    }
    file.othersLeft = sending.othersLeft;
    return file;
}

bool CRoutaDoc::DevicesAllFound() {
    // The look at the network has just given a template's devices named by their model the devices of their models
    // on it: what is left without a device the enabler would not find either, and would load nothing.
    const std::vector<std::string> absent = DevicesNotOnTheNetwork(m_manager, DevicesNamed::ByGuidOrModel);
    if (absent.empty()) return true;
    TarnMessageBox(TarnAlertListText(kDevicesNotFound, absent), kCaution);
    return false;
}
