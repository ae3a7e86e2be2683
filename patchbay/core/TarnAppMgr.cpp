/*
 * Sets up and tears down the network tree, marks the interface of a selected device, reports
 * device names in alerts and turns a sample rate into its mask bit. Work on nodes goes from
 * interfaces to buses through TarnVisitBuses and then along each bus's node chain. Teardown runs
 * from the leaves up: clock requests, node lists, bus lists and, in ReleaseEnablerCtrl alone, the
 * interface array itself.
 */
#include "TarnAppMgr.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "TarnAlertLists.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnRates.h"
#include "TarnModelWalk.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"

namespace {
// 64 is 0x40, the information icon among the MFC message box styles.
constexpr std::uint16_t kNoteStyle = 64;
}  // namespace

// SetProgressPtr and GetProgressPtr go through this heap cell without a check, so it must exist
// from construction on.
CTarnAppMgr::CTarnAppMgr() : m_progress(new CProgressCtrl*(nullptr)) {}

// The tree goes with the manager when the document has not released it already.
CTarnAppMgr::~CTarnAppMgr() {
    // Must stay in the destructor's body: the tree and m_idMap are members, destroyed only after
    // the body ends.
    SetIdentifyLED(0);
    DeleteClkMasMgr();
    // Frees the cell alone; the progress control it points to is not owned here.
    delete m_progress;
}

CTarnInterfaceList* CTarnAppMgr::GetInterfaceList(std::uint32_t i) const {
    return m_interfaces.At(i, m_interfaceCount);
}

void CTarnAppMgr::SetInterfaceList(std::uint32_t count, CTarnInterfaceList* interfaces) {
    // GetInterfaceList uses this count as its bound, so it must match the length of the array
    // handed over.
    m_interfaceCount = count;
    m_interfaces.Adopt(interfaces);
}

void CTarnAppMgr::DeleteObjectAll() {
    DeleteClkMasMgr();
    TarnVisitBuses(*this, [](CTarnInterfaceList&, CTarnBusList& bus) {
        CTarnNodeList* node = bus.GetRootNode();
        for (std::uint32_t n = 0; n < bus.GetNumberOfDevice() && node != nullptr; ++n) {
            // The link lives in the node list, so it is read before the delete. With a device
            // count of 3 and a chain of 5, three go here and the fourth becomes the root.
            CTarnNodeList* next = node->GetNextNode();
            delete node;
            node = next;
        }
        // What lay beyond the device count stays chained and goes with the bus.
        bus.SetRootNode(node);
        return false;
    });
    for (std::uint32_t i = 0; i < m_interfaceCount; ++i) {
        if (CTarnInterfaceList* interfaceList = GetInterfaceList(i)) interfaceList->ReleaseBusList();
    }
}

void CTarnAppMgr::ReleaseEnablerCtrl() {
    // Has to come first, as it reaches nodes and buses through the array released next.
    DeleteObjectAll();
    m_interfaces.Release();
}

void CTarnAppMgr::InitErrStatusParam() {
    m_errState = 0;
    m_errCountdown = 0;
    m_errInterface = 0;
    m_errBus = 0;
    m_errNodePos = 0;
    m_errNode = nullptr;
}

void CTarnAppMgr::ReportErrorWidthModuleName(short message, CTarnBaseNode* node) {
    ReportWithNodeName(message, node, kNoteStyle);
}

void CTarnAppMgr::ReportWithNodeName(short message, CTarnBaseNode* node, std::uint16_t style) {
    ReportWithNodeNames(message, node != nullptr ? std::vector<CTarnBaseNode*>{node} : std::vector<CTarnBaseNode*>{},
                        style);
}

void CTarnAppMgr::ReportWithNodeNames(short message, const std::vector<CTarnBaseNode*>& nodes, std::uint16_t style) {
    std::vector<const CTarnBaseNode*> named;
    std::vector<std::string> names;
    for (const CTarnBaseNode* node : nodes) {
        // Duplicates are told by pointer, not by name, so two devices that share a name both get a
        // line. With nothing left to name, the alert is the message alone.
        if (node == nullptr || std::find(named.begin(), named.end(), node) != named.end()) continue;
        named.push_back(node);
        // On a line of its own, as its box names it.
        names.push_back(TarnDeviceName(node));
    }
    TarnMessageBox(TarnAlertListText(message, names), style);
}

bool CTarnAppMgr::SelectNode(std::uint64_t guid, std::vector<CTarnBaseNode*>* changed) {
    // Cleared before the lookup, so an unknown GUID leaves the caller an empty list rather than an
    // old one.
    if (changed != nullptr) changed->clear();
    CTarnInterfaceList* found = nullptr;
    if (SearchNode(guid, &found, nullptr, nullptr) == nullptr) return false;
    bool any = false;
    TarnVisitBuses(*this, [&](CTarnInterfaceList& interfaceList, CTarnBusList& bus) {
        // Grey goes by interface, not by node: everything sharing the selected device's interface
        // is ungreyed, the rest greyed. Selecting the same GUID again changes nothing and answers
        // false.
        const bool grey = &interfaceList != found;
        for (CTarnNodeList* n = bus.GetRootNode(); n != nullptr; n = n->GetNextNode()) {
            for (CTarnBaseNode* side : {static_cast<CTarnBaseNode*>(n->GetAudioNode()),
                                        static_cast<CTarnBaseNode*>(n->GetMIDINode())}) {
                if (side == nullptr) continue;
                if (side->IsGrayoutNode() != grey) {
                    if (changed != nullptr) changed->push_back(side);
                    any = true;
                }
                side->SetGrayoutNode(grey);
            }
        }
        return false;
    });
    return any;
}

int CTarnAppMgr::GetIsochronousInfo(CTarnNodeList* nodeList, int direction, int) {
    if (nodeList != nullptr) (void)nodeList->GetMaxIsochCHs(direction != 0);
    return 1;
}

void CTarnAppMgr::GetIsochCHAll() {
    TarnVisitBuses(*this, [this](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* n = bus.GetRootNode(); n != nullptr; n = n->GetNextNode()) GetIsochronousInfo(n, 0, 0);
        return false;
    });
}

int CTarnAppMgr::GetAudioConnectionPoint(CTarnAudioNode* node) {
    if (node != nullptr) (void)node->GetAudioIn(0);
    return 0;
}
int CTarnAppMgr::GetMIDIConnectionPoint(CTarnMIDINode* node) {
    if (node != nullptr) (void)node->GetMIDIIn(0);
    return 0;
}
int CTarnAppMgr::GetWClkConnectionPoint(CTarnAudioNode* node) {
    if (node != nullptr) (void)node->GetWClkNode()->GetWClkIn(0);
    return 0;
}

std::uint32_t CTarnAppMgr::GetFsBit(std::uint32_t rate) {
    for (std::uint32_t bit = 0; bit < std::size(kTarnMaskRates); ++bit) {
        // The bit is the rate's index in the table, so the entry at index 2 gives 4. A rate not
        // listed gives 0, which no listed rate can.
        if (kTarnMaskRates[bit] == rate) return 1u << bit;
    }
    return 0;
}
