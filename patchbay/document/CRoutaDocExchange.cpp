// Apply and Update: the document handed to the enabler through the hand-off folder, the live network read back
// and merged into the document, the merge jobs, and the progress thread that moves the bar meanwhile.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CLoadACXMLData.h"
#include "ConfigKeywords.h"
#include "CRoutaDoc.h"
#include "CWaitCursor.h"
#include "DevicesNotFound.h"
#include "DevicesOffTheRate.h"
#include "DocumentFiles.h"
#include "HandOffFolder.h"
#include "KeptDocument.h"
#include "ProgressSteps.h"
#include "Resources.h"
#include "PatchbayResourceIds.h"
#include "IRoutaDocWindow.h"
#include "RoutaCommandRecords.h"
#include "TarnAlertLists.h"
#include "TarnDeviceNames.h"
#include "TarnDrawnConnections.h"
#include "TarnFileMgr.h"
#include "TarnLeftStreams.h"
#include "TarnMessageBox.h"
#include "TarnModelWalk.h"
#include "TarnNicknameRegisters.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"
#include "WholeWords.h"
#include "XMLTarnDocInfo.h"

namespace {

constexpr UInt16 kNote = 0;
constexpr UInt16 kCaution = 0x30;

// Messages of the patchbay's message list.
constexpr short kMsgLoadFailed = 12;
constexpr short kMsgCheckClock = 19;
constexpr short kMsgSaveFailed = 21;
constexpr short kMsgClockStateWrong = 33;
constexpr short kMsgRateMismatch = 39;
constexpr short kMsgNoResources = 40;
constexpr short kMsgUpdateUnreadable = 77;
constexpr short kMsgApplyUnreadable = 78;
constexpr short kMsgNetworkGone = 89;
constexpr short kMsgNoClockMaster = 91;
constexpr short kMsgConnectionsNotMade = 103;
// Apply refused before anything was disconnected: the devices the enabler would not find; a network it could not
// read.
constexpr short kMsgDevicesNotFound = 118;
// Nor would it load one that gives a device a rate the device says it cannot run at.
constexpr short kMsgDevicesOffTheRate = 123;
constexpr short kMsgNetworkNotChanged = 121;
// What the network holds after a load that failed: what it held before Apply, loaded again; no connections, as
// before Apply; or, where loading it again failed too, no connections.
constexpr short kMsgPutBack = 119;
constexpr short kMsgNothingToPutBack = 120;
constexpr short kMsgDisconnectedForTheLoad = 117;

// Load codes of the wrapper that the patchbay tells apart.
constexpr SInt16 kLoadNoResources = 5;
constexpr SInt16 kLoadClockStateWrong = 20;
constexpr SInt16 kLoadRateMismatch = 22;

// Files the enabler writes name the format version they follow; older read-backs without one are version 1.10.
constexpr std::uint32_t kReadBackVersion = 110;
// The model's merges take a time-out they do not read.
constexpr int kMergeTimeout = 5000;
constexpr int kDisconnectTimeout = 5000;

// After a successful load the computer's MIDI ports take their new names in CoreMIDI; the driver publishes them
// with some delay, so the check runs three times.
constexpr EventTimerInterval kPortNameChecks[] = {1.0, 3.0, 7.0};

// The file that keeps the network as it was just before Apply disconnected it, for a load that fails to be undone.
constexpr const char* kBeforeApplyFileName = "beforeapply.tnc";

// The name shown when the wrapper's message does not quote the device, quotes an empty name or the enabler's
// own name for a device it could not name.
constexpr const char* kUnknownDevice = "unknown device";
constexpr const char* kEnablersUnknownDevice = "(Unknown)";
// What ends a text cut short to leave room for the line below it.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The port-name timers stay installed after they fired (the timer cannot go away inside its own callback); each
// new Apply removes those that fired before.
struct PortNameTimer {
    EventLoopTimerRef timer = nullptr;
    bool fired = false;
};
std::vector<PortNameTimer>& PortNameTimers() {
    static std::vector<PortNameTimer> timers;
    return timers;
}

void PortNameTimerFired(EventLoopTimerRef timer, void* document) {
    for (PortNameTimer& t : PortNameTimers()) {
        if (t.timer == timer) t.fired = true;
    }
    CRoutaDoc::midiPortNamesCheckTimer(timer, static_cast<CRoutaDoc*>(document));
}

void InstallPortNameChecks(CRoutaDoc* document) {
    auto& timers = PortNameTimers();
    std::erase_if(timers, [](const PortNameTimer& t) {
        if (t.fired) RemoveEventLoopTimer(t.timer);
        return t.fired;
    });
    for (EventTimerInterval delay : kPortNameChecks) {
        EventLoopTimerRef timer = nullptr;
        if (InstallEventLoopTimer(GetCurrentEventLoop(), delay, 0, PortNameTimerFired, document, &timer) == noErr) {
            timers.push_back({timer, false});
        }
    }
}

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

// The device a wrapper message quotes first ("Device 'VTR08'..."): its name, and where the name is followed by
// " (<GUID>)" in hexadecimal, its GUID (kTarnUnsetID otherwise). The name is empty when the message quotes none or
// the enabler could not name the device.
struct QuotedDevice {
    std::string name;
    std::uint64_t guid = kTarnUnsetID;
    std::size_t end = 0;  // where the message goes on after the quote (and the GUID)
};
QuotedDevice QuoteOf(const std::string& message) {
    QuotedDevice quoted;
    const std::size_t open = message.find('\'');
    const std::size_t close = open == std::string::npos ? std::string::npos : message.find('\'', open + 1);
    if (close == std::string::npos) return quoted;
    quoted.name = message.substr(open + 1, close - open - 1);
    quoted.end = close + 1;
    if (quoted.name == kEnablersUnknownDevice) quoted.name.clear();
    if (message.compare(close + 1, 2, " (") == 0) {
        const char* digits = message.c_str() + close + 3;
        char* end = nullptr;
        const unsigned long long guid = std::strtoull(digits, &end, 16);
        if (end != digits && *end == ')') {
            quoted.guid = guid;
            quoted.end = static_cast<std::size_t>(end - message.c_str()) + 1;
        }
    }
    return quoted;
}

// The document's node of the device a wrapper message quotes by its GUID; null when the document holds none.
CTarnBaseNode* QuotedNode(const CTarnAppMgr& manager, const QuotedDevice& quoted) {
    if (quoted.guid == kTarnUnsetID) return nullptr;
    CTarnBaseNode* node = manager.SearchAudioNode(quoted.guid);
    return node != nullptr ? node : manager.SearchMIDINode(quoted.guid);
}

// A text and, on a line of its own below it, a last line that always shows: where the alert cannot hold both, the
// text gives way, ending with its last whole word that fits.
std::string WithLastLine(const std::string& text, const std::string& last) {
    const std::string whole = text + "\r" + last;
    if (TarnAlertLength(whole) <= kTarnAlertCharacters) return whole;
    const std::size_t lastLength = TarnAlertLength(last) + 1;
    const std::size_t room = kTarnAlertCharacters > lastLength ? kTarnAlertCharacters - lastLength : 0;
    return platform::WholeWordsWithin(text, room, kEllipsis) + "\r" + last;
}

// A load the bus had no bandwidth for, though the estimate found room: the patchbay's text, then on a line of its own
// the device whose streams did not fit, named as the patchbay's own bandwidth check names one when the document
// holds it, or as the enabler named it otherwise; last, what the network holds now. Composed as every alert that
// lists devices is, so that a long name gives way to the line counting it and the last line always shows.
std::string NoResourcesText(const CTarnAppMgr& manager, const char (&errorText)[256], const std::string& last) {
    const QuotedDevice quoted = QuoteOf(std::string(errorText, strnlen(errorText, sizeof errorText)));
    const CTarnBaseNode* node = QuotedNode(manager, quoted);
    std::vector<std::string> devices;
    if (node != nullptr) devices.push_back(TarnDeviceName(node));
    else if (!quoted.name.empty()) devices.push_back(quoted.name);
    return TarnAlertListsText({{TarnMessageText(kMsgNoResources), devices}, {last, {}}});
}

// A failed load's text: the patchbay's text, then the wrapper's message (the enabler's words) on a line of its
// own when there is one. A device the message quotes that the document holds is named as its box names it, before
// the enabler's words ("Keys Rack: Unsupported sample rate.").
std::string WithReason(const CTarnAppMgr& manager, short message, const char (&errorText)[256]) {
    std::string text = TarnMessageText(message);
    std::string reason(errorText, strnlen(errorText, sizeof errorText));
    const QuotedDevice quoted = QuoteOf(reason);
    if (const CTarnBaseNode* node = QuotedNode(manager, quoted)) {
        const std::size_t words = reason.find_first_not_of(" \r\n", quoted.end);
        reason = TarnDeviceName(node) + ": " + (words == std::string::npos ? std::string() : reason.substr(words));
    }
    if (!reason.empty()) text += "\r" + reason;
    return text;
}

// The alert of a device whose clock state is wrong: the device's name closes the first sentence in parentheses; the
// advice follows on a line of its own.
std::string ClockStateWrongText(const CTarnAppMgr& manager, const std::string& message) {
    const QuotedDevice quoted = QuoteOf(message);
    const CTarnBaseNode* node = QuotedNode(manager, quoted);
    std::string device = node != nullptr ? TarnDeviceName(node) : quoted.name;
    if (device.empty()) device = kUnknownDevice;
    return TarnMessageText(kMsgClockStateWrong) + " (" + device + ")\r" + TarnMessageText(kMsgCheckClock);
}

// A load that failed: what failed, told by the load's code, and below it, on a line that always shows, what the
// network holds now (message `holds`).
void TellLoadFailed(const CTarnAppMgr& manager, SInt16 code, const char (&errorText)[256], short holds) {
    const std::string last = TarnMessageText(holds);
    std::string text;
    switch (code) {
        case kLoadNoResources:
            text = NoResourcesText(manager, errorText, last);
            break;
        case kLoadClockStateWrong:
            text = WithLastLine(ClockStateWrongText(manager, std::string(errorText, strnlen(errorText, 256))), last);
            break;
        case kLoadRateMismatch:
            // The enabler's words name the device whose rate differs.
            text = WithLastLine(WithReason(manager, kMsgRateMismatch, errorText), last);
            break;
        default:
            // The enabler's own words say which device failed and how, when it knows.
            text = WithLastLine(WithReason(manager, kMsgLoadFailed, errorText), last);
    }
    TarnMessageBox(text, kCaution);
}

// A look at the live network that read nothing: a network that has gone is said so, by Reload and Apply alike,
// and the document is kept as it is; one that is there could not have its configuration saved, and Apply, which
// needs it to weigh the document against and to put back, changed nothing.
enum class Looking { ForReload, ForApply };
void TellNetworkUnread(Looking why) {
    if (!TarnNetworkAvailable()) {
        AfxMessageBox(kMsgNetworkGone, kCaution, 0);
    } else if (why == Looking::ForApply) {
        TarnMessageBox(TarnMessageText(kMsgSaveFailed) + "\r" + TarnMessageText(kMsgNetworkNotChanged), kCaution);
    } else {
        AfxMessageBox(kMsgSaveFailed, kNote, 0);
    }
}

// Whether every device of the document on the network runs at the rate the document gives it; the alert names
// those that do not, each with the rates it runs at.
bool RatesAllRun(const CTarnAppMgr& manager, bool asTemplate) {
    const std::vector<std::string> off = DevicesOffTheRate(manager, asTemplate);
    if (off.empty()) return true;
    TarnMessageBox(TarnAlertListText(kMsgDevicesOffTheRate, off), kCaution);
    return false;
}

// Whether a configuration the enabler wrote holds a connection: each is one of its links.
bool HoldsALink(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string link = std::string("<") + kConfigKeywordTexts[kKwPatch] + " ";
    for (std::string line; std::getline(file, line);) {
        if (line.find(link) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

void RemovePortNameChecks() {
    for (const PortNameTimer& t : PortNameTimers()) RemoveEventLoopTimer(t.timer);
    PortNameTimers().clear();
}

namespace {

void WaitOneTick() { Delay(1, nullptr); }
CRoutaDoc::ProgressWait sProgressWait = WaitOneTick;
CRoutaDoc::PortNameCheck sPortNameCheck = WrapMidiPortNamesCheckTimer;

}  // namespace

void CRoutaDoc::SetProgressWait(ProgressWait wait) { sProgressWait = wait != nullptr ? wait : WaitOneTick; }

void CRoutaDoc::SetPortNameCheck(PortNameCheck check) {
    sPortNameCheck = check != nullptr ? check : WrapMidiPortNamesCheckTimer;
}

void CRoutaDoc::Apply(int) {
    if (m_manager.CheckBeforeBeingReflected(true) == 0 || m_manager.CheckBeforeBeingReflectedMulti(true) == 0) {
        return;
    }
    if (!ConnectsAWordClockOutput(m_manager)) {
        AfxMessageBox(kMsgNoClockMaster, kCaution, 0);
        return;
    }
    // Without a network nothing can be applied; the document stays as it is.
    if (!TarnNetworkAvailable()) {
        AfxMessageBox(kMsgNetworkGone, kCaution, 0);
        return;
    }
    // An unchanged document is its file (or, untitled, the network as it was read): whatever the network, once it
    // holds the document, changes of it, it differs from that file afterwards, and is marked so, as an edit marks it.
    // Where the network does not take the document (Apply refused it, the network went, the load failed), the
    // document is put back as it was before Apply looked at the network, its mark too.
    const std::string unchanged = mIsModified ? std::string() : ComparableContent();
    const KeptDocument kept = KeepDocument();
    if (!ApplyToNetwork()) {
        PutDocumentBack(kept);
        return;
    }
    if (!unchanged.empty() && ComparableContent() != unchanged) SetModified(true);
}

bool CRoutaDoc::ApplyToNetwork() {
    // What the person asks the network for, before the look at the network takes from the document what the
    // devices there cannot hold: it is checked against what the network holds once read back.
    const std::vector<DrawnConnection> drawn = DrawnConnections(m_manager);
    const LiveRead read = SyncWithNetwork();
    if (IRoutaDocWindow* window = DocWindow()) window->SetMPPrivateProp(this, false);
    if (read == LiveRead::FolderUnusable) {
        // The hand-off folder cannot be used: the same alert as when Apply finds it so.
        AfxMessageBox(kMsgApplyUnreadable, kCaution, 0);
        return false;
    }
    if (read == LiveRead::NothingRead) {
        TellNetworkUnread(Looking::ForApply);
        return false;
    }

    const bool asTemplate = m_manager.ChkNodeTemplete();
    const std::string name = std::string(kApplyFileName) + (asTemplate ? ".tnx" : ".tnc");

    StopProgress();
    StartProgress(kProgressApplying);

    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) {
        StopProgress();
        AfxMessageBox(kMsgApplyUnreadable, kCaution, 0);
        return false;
    }
    // The network is disconnected only once the whole document is in the file the enabler will load.
    FSSpec fileSpec{};
    OSErr status = MakeHandOffFile(folder, name, fileSpec);
    if (status == noErr) {
        MyFFile file(fileSpec);
        status = file.OpenDataFork(fsRdWrPerm);
        if (status == noErr && !DoApplySave(&file, asTemplate ? 1 : 0, 0)) status = kOpenWriteFailed;
        file.CloseDataFork();
    }
    const std::string path = HandOffPath(fileSpec);
    if (status == noErr && path.empty()) status = bdNamErr;
    if (status != noErr) {
        StopProgress();
        FileOpenAlert(status, fileSpec);
        return false;
    }

    // What the document is weighed against: the bus's free bandwidth now, with what the live network's own streams
    // hold (Apply releases those before it loads).
    if (LCommander* super = GetSuperCommander()) super->ProcessCommand(cmd_CheckBandwidth, nullptr);
    const std::uint32_t released = LiveStreamBandwidth();
    // A network that went while it was looked at leaves nothing to weigh the document against.
    if (!TarnNetworkAvailable()) {
        StopProgress();
        AfxMessageBox(kMsgNetworkGone, kCaution, 0);
        return false;
    }
    // Nothing is disconnected for a document the enabler would not load: one whose devices are not all on the
    // network, that gives a device a rate it cannot run at, or whose streams would not fit the bus.
    if (!DevicesAllFound() || !RatesAllRun(m_manager, asTemplate) ||
        !m_manager.CheckBandWidthBeforeBeingReflected(0, 0, released)) {
        StopProgress();
        return false;
    }
    // Nor before the network as it is has been kept, to be put back should the load fail.
    const std::string kept = KeepNetwork(folder);
    if (kept.empty()) {
        StopProgress();
        TellNetworkUnread(Looking::ForApply);
        return false;
    }

    // The wrapper copies at most 255 characters and a NUL.
    char errorText[256] = {0};
    WrapDisconnectAll();
    // Disconnected, the network holds the document again only once the load's read-back shows it.
    if (IRoutaDocWindow* window = DocWindow()) window->SetNetworkHoldsDocument(false);
    if (LCommander* super = GetSuperCommander()) super->ProcessCommand(cmd_CheckBandwidth, nullptr);
    const SInt16 code = static_cast<SInt16>(WrapLoadConfiguration(path.c_str(), asTemplate, errorText));
    m_progressState = kProgressLoaded;

    if (code == 0) {
        InstallPortNameChecks(this);
        Update(500, true, false);
        StopProgress();
        // The connections the person drew that the network, read back, does not hold: each named with why, below
        // the patchbay's sentence; the window shows what the network holds.
        TellConnections(kMsgConnectionsNotMade, ConnectionsNotMade(m_manager, drawn));
        // And the names the devices keep shorter than the document gives them.
        TarnTellShortenedNicknames(m_manager);
        return true;
    }
    StopProgress();
    if (!TarnNetworkAvailable()) {
        AfxMessageBox(kMsgNetworkGone, kCaution, 0);
        return false;
    }
    TellLoadFailed(m_manager, code, errorText, PutNetworkBack(kept));
    return false;
}

bool CRoutaDoc::DevicesAllFound() {
    // The look at the network has just given a template's devices named by their model the devices of their models
    // on it: what is left without a device the enabler would not find either, and would load nothing.
    const std::vector<std::string> absent = DevicesNotOnTheNetwork(m_manager, DevicesNamed::ByGuidOrModel);
    if (absent.empty()) return true;
    TarnMessageBox(TarnAlertListText(kMsgDevicesNotFound, absent), kCaution);
    return false;
}

std::string CRoutaDoc::KeepNetwork(const HandOffFolder& folder) {
    FSSpec fileSpec{};
    if (MakeHandOffFile(folder, kBeforeApplyFileName, fileSpec) != noErr) return {};
    const std::string path = HandOffPath(fileSpec);
    if (path.empty() || !WrapSaveConfiguration(path.c_str())) return {};
    return path;
}

short CRoutaDoc::PutNetworkBack(const std::string& kept) {
    // A network without connections is what the failed load left (the enabler disconnects everything when a load
    // fails); loading one again would only set every device up as a clock master of its own.
    if (!HoldsALink(kept)) return kMsgNothingToPutBack;
    char errorText[256] = {0};
    return WrapLoadConfiguration(kept.c_str(), false, errorText) == 0 ? kMsgPutBack : kMsgDisconnectedForTheLoad;
}

std::uint32_t CRoutaDoc::LiveStreamBandwidth() {
    // The live network as the last read-back wrote it, estimated as the document is.
    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) return 0;
    FSSpec readBack{};
    Str255 name;
    name[0] = static_cast<UInt8>(std::strlen(kUpdateFileName));
    std::memcpy(name + 1, kUpdateFileName, name[0]);
    if (FSMakeFSSpec(folder.volume, folder.dirID, name, &readBack) != noErr) return 0;
    CTarnAppMgr live;
    CTarnFileMgr files;
    XMLTarnDocInfo info;
    info.fileMgr = &files;
    CLoadACXMLData reader;
    if (reader.LoadACXMLData(&readBack, &live, &info, kReadBackVersion) != 0) return 0;
    live.SetInterfaceList(files.GetNumberOfInterface(), files.DetachInterfaceList());
    // Its nodes take their models' plugs as the document's did, so that like is weighed against like, each device's
    // streams at the speed its registers say they go at. What a device holds is what it says it sends, whether a
    // connection of the read-back asks for it or a program that went left it running.
    live.SetConnectPlugUUIDData();
    live.SetPropatylistData(true, false);
    const std::uint32_t units = live.BandwidthGivenBack(TarnReadLiveSending());
    live.ReleaseEnablerCtrl();
    return units;
}

void CRoutaDoc::Update(int, UInt8 fromApply, UInt8 newDocument) {
    if (IRoutaDocWindow* window = DocWindow()) window->SetSaveTarget(0);
    // What the enabler still holds of a network that has gone is no read-back: the document stays as it is.
    if (!TarnNetworkAvailable()) {
        AfxMessageBox(kMsgNetworkGone, kCaution, 0);
        return;
    }
    StartProgress(kProgressUpdating);

    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) {
        StopProgress();
        return;
    }
    FSSpec update{};
    FSSpec extension{};
    OSErr status = MakeHandOffFile(folder, kUpdateFileName, update);
    // The extension-mode save is left for the user to look at; nothing reads it, so a failure stops nothing.
    if (MakeHandOffFile(folder, kExtensionSaveFileName, extension) == noErr) {
        MyFFile file(extension);
        if (file.OpenDataFork(fsRdWrPerm) == noErr) DoApplySave(&file, 0, 1);
        file.CloseDataFork();
    }
    const std::string path = status == noErr ? HandOffPath(update) : std::string();
    if (path.empty() || !WrapSaveConfiguration(path.c_str())) {
        StopProgress();
        // The document keeps its model.
        TellNetworkUnread(Looking::ForReload);
        return;
    }
    // The document as it was, for the update job to tell whether the read-back changed it.
    if (fromApply == 0 && newDocument == 0) m_beforeReadBack = ComparableContent();
    m_manager.DisconnectAllNodes(true, true, kDisconnectTimeout);
    if (fromApply == 0) {
        OpenUpdateFile(update, true, newDocument != 0 ? kJobNewObjects : kJobUpdateObjects);
        if (!m_manager.chkNodeNum(false)) {
            StopProgress();
            CTarnAppMgr::NoteTooManyDevices();
        }
    } else {
        OpenApplyFile(update, true);
    }
    StopProgress();
}

void CRoutaDoc::OpenUpdateFile(FSSpec& file, bool, UInt32 job) { ReadBack(file, kMsgUpdateUnreadable, job); }

void CRoutaDoc::OpenApplyFile(FSSpec& file, bool) { ReadBack(file, kMsgApplyUnreadable, kJobApplyObjects); }

bool CRoutaDoc::ReadBack(FSSpec& file, short message, std::uint32_t job) {
    MyFFile reading(file);
    FSRef ref;
    OSErr status = FSpMakeFSRef(&file, &ref);
    MyFFile2 reading2(ref);
    if (status == noErr) status = reading2.OpenDataFork(fsRdPerm);
    if (status != noErr || reading.OpenDataFork(fsRdPerm) != noErr || reading.GetStream() == nullptr ||
        reading2.GetStream() == nullptr) {
        reading.CloseDataFork();
        reading2.CloseDataFork();
        AfxMessageBox(message, kCaution, 0);
        return false;
    }
    XMLTarnDocInfo info;
    info.fileMgr = &m_fileMgr;
    CLoadACXMLData reader;
    if (reader.LoadACXMLData(&file, &m_manager, &info, kReadBackVersion) != 0) {
        reading.CloseDataFork();
        reading2.CloseDataFork();
        AfxMessageBox(message, kCaution, 0);
        return false;
    }
    // The window keeps its geometry: what the enabler's file says of it is not the user's.
    if (IRoutaDocWindow* window = DocWindow()) window->StoreGeometry();
    reading.CloseDataFork();
    reading2.CloseDataFork();
    m_template = 0;
    PostJob(job);
    return true;
}

CRoutaDoc::LiveRead CRoutaDoc::ReadLiveNetwork() {
    // The same folder and path checks as Apply's; the file is read only once the enabler saved the network into it
    // whole, so that an old read-back never merges (one that fails leaves the last read-back as it was).
    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) return LiveRead::FolderUnusable;
    FSSpec fileSpec{};
    if (MakeHandOffFile(folder, kUpdateFileName, fileSpec) != noErr) return LiveRead::FolderUnusable;
    const std::string path = HandOffPath(fileSpec);
    if (path.empty()) return LiveRead::FolderUnusable;
    const bool saved = WrapSaveConfiguration(path.c_str());
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    if (url == nullptr) return LiveRead::FolderUnusable;
    if (saved) {
        XMLTarnDocInfo info;
        info.fileMgr = &m_fileMgr;
        CLoadACXMLData reader;
        reader.LoadACXMLData(url, &m_manager, &info, kReadBackVersion);
    }
    CFRelease(url);
    return saved ? LiveRead::Read : LiveRead::NothingRead;
}

bool CRoutaDoc::SyncGUID() { return SyncWithNetwork() != LiveRead::FolderUnusable; }

CRoutaDoc::LiveRead CRoutaDoc::SyncWithNetwork() {
    const LiveRead read = ReadLiveNetwork();
    // What the enabler still holds of a network it could not save is no look at it: nothing of it reaches the
    // document (a device that has gone reads as all ones).
    if (read != LiveRead::Read) return read;
    m_manager.GetIsochCHAll();
    ReplaceNodeInfo4(false, kMergeTimeout);
    const bool first = !m_manager.IsPlugRenaming();
    m_manager.SetPlugRenaming(true);
    m_manager.SetPropatylistData(true, first);
    PostJob(kJobReload);
    return read;
}

void CRoutaDoc::GetAllTarnInfo(int progress) {
    const std::uint32_t n = m_manager.GetNumberOfInterface();
    if (n == 0) return;
    if (m_manager.GetInterfaceList(0) == nullptr) m_manager.SetInterfaceList(n, new CTarnInterfaceList[n]);
    m_manager.DetectAllNode(n, m_manager.GetInterfaceList(0), progress);
}

int CRoutaDoc::Merge(MergeKind kind, bool asTemplate, int timeout) {
    const std::uint32_t f = m_fileMgr.GetNumberOfInterface();
    const std::uint32_t m = m_manager.GetNumberOfInterface();
    const int each = timeout / static_cast<int>(m != 0 ? 2 * m : 2);
    const bool keepsConnectionPoints = kind == MergeKind::Info4;
    const bool readsZK16Mode = kind == MergeKind::Info5 || kind == MergeKind::Info2 || kind == MergeKind::Info3;
    m_manager.DeleteClkMasMgr();
    if (!keepsConnectionPoints) m_manager.DisconnectAllNodes2();
    int result = 0;
    for (std::uint32_t i = 0; i < f && i < m && result == 0; ++i) {
        CTarnInterfaceList* read = m_fileMgr.GetInterfaceList(i);
        CTarnInterfaceList* model = m_manager.GetInterfaceList(i);
        if (read == nullptr || model == nullptr) continue;
        if (readsZK16Mode) CTarnAppMgr::SetRealDataZK16TarnMode(read);
        switch (kind) {
            case MergeKind::Info5:
            case MergeKind::Info2: result = m_manager.ReplaceNodeInfo(read, model, asTemplate, each); break;
            case MergeKind::Info3: result = m_manager.ReplaceNodeInfo2(read, model, asTemplate, each); break;
            case MergeKind::Info4: result = m_manager.ReplaceNodeInfo3(read, model, asTemplate, each); break;
            case MergeKind::Connections: result = m_manager.ReplaceConnectInfo(read, model, asTemplate, each); break;
        }
    }
    m_manager.SetConnectPlugUUIDData();
    m_manager.SetPropatylistData(true, true);
    // A read-back shows the network's clock roles; Apply's look at the network before it writes keeps the
    // document's, which are what it applies.
    if (kind != MergeKind::Info4) m_manager.TakeReportedClockRoles();
    if (result == 0) {
        if (kind == MergeKind::Info5) {
            m_manager.DisconnectAllNodes(true, true, each);
            // The new document keeps the network's roles without its cables: no slave is a master's any more.
            m_manager.NumberWordClockMasters();
        } else if (kind != MergeKind::Info4) {
            m_manager.DisconnectAllNodes(true, false, each);
            m_manager.GetIsochCHAll();
            m_manager.ConnectAllNodes(each, asTemplate, true);
        }
    }
    m_fileMgr.ReleaseTarnIFList();
    return result;
}

int CRoutaDoc::ReplaceNodeInfo2(bool asTemplate, int timeout) { return Merge(MergeKind::Info2, asTemplate, timeout); }
int CRoutaDoc::ReplaceNodeInfo3(bool asTemplate, int timeout) { return Merge(MergeKind::Info3, asTemplate, timeout); }
int CRoutaDoc::ReplaceNodeInfo4(bool asTemplate, int timeout) { return Merge(MergeKind::Info4, asTemplate, timeout); }
int CRoutaDoc::ReplaceNodeInfo5(bool asTemplate, int timeout) { return Merge(MergeKind::Info5, asTemplate, timeout); }
int CRoutaDoc::ReplaceConnectInfo(bool asTemplate, int timeout) {
    return Merge(MergeKind::Connections, asTemplate, timeout);
}

void CRoutaDoc::RunMergeJob(MergeKind kind, bool renamePlugs) {
    CWaitCursor wait;
    m_manager.GetIsochCHAll();
    Merge(kind, m_template == 1, kMergeTimeout);
    m_manager.SetPropatylistData(true, renamePlugs);
    PostJob(kJobReload);
}

bool CRoutaDoc::UpdateObjects() {
    RunMergeJob(MergeKind::Info2, false);
    // A read-back that finds the network as the document had it leaves the document unchanged. A document that
    // could not be written cannot be compared: the merge counts as a change.
    const std::string before = std::exchange(m_beforeReadBack, {});
    const std::string after = ComparableContent();
    return before.empty() || after.empty() || after != before;
}
void CRoutaDoc::ApplyObjects() { RunMergeJob(MergeKind::Info3, false); }
void CRoutaDoc::SyncObjects() { RunMergeJob(MergeKind::Info4, true); }
void CRoutaDoc::NewObjects() {
    // The new document holds the network's devices without their connections: the network holds it only when it
    // has none either.
    bool networkConnected = false;
    for (std::uint32_t i = 0; i < m_fileMgr.GetNumberOfInterface(); ++i) {
        const CTarnInterfaceList* read = m_fileMgr.GetInterfaceList(i);
        for (std::uint32_t b = 0; read != nullptr && b < read->GetNumberOfBuses(); ++b) {
            const CTarnBusList* bus = read->GetBusList(b);
            for (const CTarnNodeList* list = bus != nullptr ? bus->GetRootNode() : nullptr; list != nullptr;
                 list = list->GetNextNode()) {
                networkConnected |= CTarnAppMgr::CheckDeviceIsConnected(list);
            }
        }
    }
    RunMergeJob(MergeKind::Info5, true);
    if (IRoutaDocWindow* window = DocWindow()) window->SetNetworkHoldsDocument(!networkConnected);
}
void CRoutaDoc::AutoLoadObjects() { RunMergeJob(MergeKind::Connections, true); }

void CRoutaDoc::StartProgress(std::uint32_t state) {
    m_progressState = state;
    if (!m_progressThread.joinable()) m_progressThread = std::thread(threadRoutine, this);
}

void CRoutaDoc::StopProgress() {
    if (!m_progressThread.joinable()) return;
    m_progressState = kProgressStop;
    m_progressThread.join();
}

void* CRoutaDoc::threadRoutine(void* document) {
    auto* self = static_cast<CRoutaDoc*>(document);
    IRoutaDocWindow* window = self->DocWindow();
    RunProgress(
        self->m_progressState,
        [window](std::uint32_t position) {
            if (window != nullptr) window->SetPosProgressBarWinddow(position);
        },
        [] { sProgressWait(); });
    return nullptr;
}

void CRoutaDoc::midiPortNamesCheckTimer(EventLoopTimerRef, CRoutaDoc*) { sPortNameCheck(); }

void CRoutaDoc::TarnRestoreDeviceClockStateWrong(unsigned char (&text)[256]) {
    const std::string message(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), 256));
    TarnMessageBox(ClockStateWrongText(m_manager, message), kCaution);
}
