// Moving a node list's contents into another when the document merges a read tree into its model or replaces
// a document node by the live device: texts, identity, nodes and plug arrays change hands, and the bus's
// connection records follow a changed GUID. Also the removal of one node list.
#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnPlugKinds.h"
#include "TarnWrapDevices.h"
#include "TarnWrapDevice.h"

namespace {

// Re-points every record of one kind on the bus from one peer GUID to another.
template <typename Kind>
void RepointRecords(CTarnBusList& bus, std::uint64_t from, std::uint64_t to) {
    // A connection is recorded by its peer's GUID, so both directions are walked: the changed
    // device may be the source for one plug and the destination for another.
    for (bool input : {true, false}) {
        TarnVisitPlugs<Kind>(bus.GetRootNode(), input, [&](const CTarnNodeList&, auto&, auto& plug) {
            for (std::uint32_t r = 0; r < plug.GetNumberOfConnection(); ++r) {
                if (plug.GetConnectionPoint(r)->Guid() == from) plug.GetConnectionPoint(r)->SetGuid(to);
            }
            return false;
        });
    }
}

}  // namespace

// Despite the name this is a move: src is left without its audio and MIDI nodes, and the list
// itself is not deleted here. For a new target the colour and icon come from src and the new-node
// flags stay; otherwise dst keeps its own look and the flags are cleared. src and dst must be
// different lists.
void CTarnAppMgr::CopyNodeList(CTarnNodeList* src, CTarnNodeList* dst, bool isNewTarget, bool keepTargetNickname) {
    if (src == nullptr || dst == nullptr) return;
    if (isNewTarget) dst->SetBackColor(src->GetBackColor());
    dst->SetID(src->GetInterfaceID(), src->GetBusID());
    if (isNewTarget) dst->SetNodeIcon(src->GetNodeIcon());
    if (dst->GetAudioNode() != nullptr && src->GetAudioNode() != nullptr) {
        // Must come before MoveAudioNode, which deletes dst's old node and with it the GUID being
        // replaced.
        NoteGuidTaken(dst->GetAudioNode()->GetGuid(), src->GetAudioNode()->GetGuid());
    }
    dst->TakeIdentityFrom(*src, keepTargetNickname);
    if (keepTargetNickname && dst->GetAudioNode() != nullptr) SetNodeNickname(dst->GetAudioNode(), dst->GetNickname());
    MoveAudioNode(src, dst);
    MoveMIDINode(src, dst);
    // Done after the moves, so that the flags cleared are those of the nodes that came from src.
    if (!isNewTarget) {
        if (dst->GetAudioNode() != nullptr) dst->GetAudioNode()->ClearNewNodeFlag();
        if (dst->GetMIDINode() != nullptr) dst->GetMIDINode()->ClearNewNodeFlag();
    }
}

// Records that one GUID now stands in for another; an unchanged or unset GUID is ignored. Erasing
// the new GUID's own entry prevents loops: after 10 to 20 and then 20 to 10 only 20 to 10 is left,
// so CurrentGuid gives 10 for both.
void CTarnAppMgr::NoteGuidTaken(std::uint64_t from, std::uint64_t to) {
    if (from == to || from == kTarnUnsetID) return;
    m_guidsTaken[from] = to;
    // A device that has a GUID again stands for itself.
    m_guidsTaken.erase(to);
}

// Follows the replacements to the last one: with 10 to 20 and 20 to 30 noted, 10 gives 30. A GUID
// without an entry comes back unchanged. The step limit, one more than the number of entries,
// leaves room for the final lookup that finds nothing.
std::uint64_t CTarnAppMgr::CurrentGuid(std::uint64_t guid) const {
    // Each step goes to a GUID that was not taken since: no GUID comes round again.
    for (std::size_t steps = 0; steps <= m_guidsTaken.size(); ++steps) {
        const auto taken = m_guidsTaken.find(guid);
        if (taken == m_guidsTaken.end()) break;
        guid = taken->second;
    }
    return guid;
}

// The node moved in takes over the position, clock role and rate capabilities of the one it replaces.
void CTarnAppMgr::MoveAudioNode(CTarnNodeList* src, CTarnNodeList* dst) {
    if (src == nullptr || dst == nullptr) return;
    CPoint position;
    std::uint32_t masterFs = 0, slaveFs = 0, clockNo = 0, master = 0;
    // The settings are copied into locals first because the old node is deleted before the new one
    // is fetched. DeleteClkMasMgr takes the old node's pointer, so it has to run while the node
    // still exists.
    if (CTarnAudioNode* old = dst->GetAudioNode()) {
        position = old->GetPosition();
        masterFs = old->GetMasterFs();
        slaveFs = old->GetSlaveFs();
        clockNo = old->GetWClkNode()->GetWClockNo();
        master = old->GetWClkNode()->IsMasterNode();
        DeleteClkMasMgr(old);
        delete old;
    }
    CTarnAudioNode* moved = src->GetAudioNode();
    if (moved != nullptr) {
        moved->SetPosition(position);
        moved->SetMasterFs(masterFs);
        moved->SetSlaveFs(slaveFs);
        moved->GetWClkNode()->SetWClockNo(clockNo);
        moved->GetWClkNode()->SetMaster(master != 0);
        moved->SetOwner(dst);
    }
    // dst still stores the deleted node's address at this point, so the code relies on
    // SetAudioNode just storing the pointer. Clearing src's pointer leaves the node with a single
    // holder. If src had no audio node, dst ends up without one.
    dst->SetAudioNode(moved);
    src->SetAudioNode(nullptr);
}

void CTarnAppMgr::MoveMIDINode(CTarnNodeList* src, CTarnNodeList* dst) {
    if (src == nullptr || dst == nullptr) return;
    CPoint position;
    // The same handover as in MoveAudioNode, but only the position is carried over: clock role and
    // rates are kept with the audio node.
    if (CTarnMIDINode* old = dst->GetMIDINode()) {
        position = old->GetPosition();
        delete old;
    }
    CTarnMIDINode* moved = src->GetMIDINode();
    if (moved != nullptr) {
        moved->SetPosition(position);
        moved->SetOwner(dst);
    }
    dst->SetMIDINode(moved);
    src->SetMIDINode(nullptr);
}

void CTarnAppMgr::CopyNodeListGUID(CTarnNodeList* src, CTarnNodeList* dst, bool keepNewFlag) {
    // Unlike CopyNodeList, this keeps dst's nodes and plugs and changes only which device they
    // stand for. Both lists need an audio node, since the GUIDs are read from there; without one
    // nothing is changed.
    if (src == nullptr || dst == nullptr || src->GetAudioNode() == nullptr || dst->GetAudioNode() == nullptr) return;
    // Put back after TakeIdentityFrom, so dst keeps its own mode whatever that call brings over.
    const std::uint32_t mode = dst->GetMode();
    dst->TakeIdentityFrom(*src, false);
    dst->SetMode(mode);
    // Read before SetGuid overwrites it: the old value is what RepointRecords looks for in the
    // other devices' plugs.
    const std::uint64_t oldGuid = dst->GetAudioNode()->GetGuid();
    const std::uint64_t newGuid = src->GetAudioNode()->GetGuid();
    NoteGuidTaken(oldGuid, newGuid);
    dst->GetAudioNode()->SetGuid(newGuid);
    if (dst->GetMIDINode() != nullptr) dst->GetMIDINode()->SetGuid(newGuid);
    // Without this the other devices' connections would still name the old GUID and no longer lead
    // to this node. A list that has no bus has no such records to correct.
    if (CTarnBusList* bus = dst->GetOwner()) {
        RepointRecords<TarnAudioKind>(*bus, oldGuid, newGuid);
        RepointRecords<TarnMIDIKind>(*bus, oldGuid, newGuid);
        RepointRecords<TarnWClkKind>(*bus, oldGuid, newGuid);
    }
    dst->GetAudioNode()->SetGuidStr(src->GetAudioNode()->TakeGuidStr());
    if (dst->GetMIDINode() != nullptr && src->GetMIDINode() != nullptr) {
        dst->GetMIDINode()->SetGuidStr(src->GetMIDINode()->TakeGuidStr());
    }
    // The caller decides whether the device still counts as new; both halves are treated alike.
    if (!keepNewFlag) {
        dst->GetAudioNode()->ClearNewNodeFlag();
        if (dst->GetMIDINode() != nullptr) dst->GetMIDINode()->ClearNewNodeFlag();
    }
}

// Hands over whole plug arrays, the clock's first and then the audio ones, instead of copying
// plugs. Each plug's owner is changed to the receiving node, and the source's counts end at 0, so
// that it does not claim plugs it no longer has.
void CTarnAppMgr::CopyAudioPlug(CTarnAudioNode* srcNode, CTarnAudioNode* dstNode) {
    if (srcNode == nullptr || dstNode == nullptr) return;
    CTarnWClkNode& srcClock = *srcNode->GetWClkNode();
    CTarnWClkNode& dstClock = *dstNode->GetWClkNode();
    for (bool input : {true, false}) {
        CTarnWClkPlug* plugs = input ? srcClock.GetWClkIn(0) : srcClock.GetWClkOut(0);
        const std::uint32_t count = input ? srcClock.GetInPlugNum() : srcClock.GetOutPlugNum();
        for (std::uint32_t i = 0; plugs != nullptr && i < count; ++i) plugs[i].SetOwner(&dstClock);
        // The count goes with the array: the computer has as many clock outputs as devices it clocks.
        if (input) {
            dstClock.SetWClkIn(plugs);
            dstClock.SetInPlugNum(count);
            srcClock.SetInPlugNum(0);
        } else {
            dstClock.SetWClkOut(plugs);
            dstClock.SetOutPlugNum(count);
            srcClock.SetOutPlugNum(0);
        }
        // An array behind a count of 0 is not handed over; it goes here rather than leak.
        if (plugs != nullptr) srcClock.DetachPlugs(input);
        else srcClock.ReleasePlug(input);
    }
    // Here the master role comes from the source along with its clock plugs; MoveAudioNode does
    // the opposite and keeps the role of the node being replaced.
    dstClock.SetMaster(srcClock.IsMasterNode() != 0);
    for (bool input : {true, false}) {
        CTarnAudioPlug* plugs = input ? srcNode->GetAudioIn(0) : srcNode->GetAudioOut(0);
        const std::uint32_t count = input ? srcNode->GetInPlugNum() : srcNode->GetOutPlugNum();
        for (std::uint32_t i = 0; plugs != nullptr && i < count; ++i) plugs[i].SetOwner(dstNode);
        // The source lets go of the array before dstNode receives it; the local pointer and count
        // carry it across.
        if (plugs != nullptr) srcNode->DetachPlugs(input);
        else srcNode->ReleasePlug(input);
        if (input) {
            dstNode->SetAudioIn(plugs);
            dstNode->SetInPlugNum(count);
            srcNode->SetInPlugNum(0);
        } else {
            dstNode->SetAudioOut(plugs);
            dstNode->SetOutPlugNum(count);
            srcNode->SetOutPlugNum(0);
        }
    }
}

void CTarnAppMgr::CopyMIDIPlug(CTarnMIDINode* srcNode, CTarnMIDINode* dstNode) {
    if (srcNode == nullptr || dstNode == nullptr) return;
    // The same handover as for the audio plugs; there is no clock part, as the clock node hangs on
    // the audio node.
    for (bool input : {true, false}) {
        CTarnMIDIPlug* plugs = input ? srcNode->GetMIDIIn(0) : srcNode->GetMIDIOut(0);
        const std::uint32_t count = input ? srcNode->GetInPlugNum() : srcNode->GetOutPlugNum();
        for (std::uint32_t i = 0; plugs != nullptr && i < count; ++i) plugs[i].SetOwner(dstNode);
        if (plugs != nullptr) srcNode->DetachPlugs(input);
        else srcNode->ReleasePlug(input);
        if (input) {
            dstNode->SetMIDIIn(plugs);
            dstNode->SetInPlugNum(count);
            srcNode->SetInPlugNum(0);
        } else {
            dstNode->SetMIDIOut(plugs);
            dstNode->SetOutPlugNum(count);
            srcNode->SetOutPlugNum(0);
        }
    }
}

// Name string 5 is the user-given name; each bus's first device with the node's GUID gets it.
void CTarnAppMgr::SetNodeNickname(CTarnBaseNode* node, const char* text) {
    if (node == nullptr || text == nullptr) return;
    const std::uint64_t guid = node->GetGuid();
    TarnVisitWrapDevices([&](WrapHandle device) {
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        if (found != guid) return TarnVisitNext::Device;
        wrap_device_setNameString(device, 5, text);
        return TarnVisitNext::Bus;
    });
}

// Removes the node list with this GUID. The GUID alone decides; no disabled state is tested.
void CTarnAppMgr::DeleteDisableObject(std::uint64_t guid) {
    InitErrStatusParam();
    TarnVisitBuses(*this, [guid](CTarnInterfaceList&, CTarnBusList& bus) {
        CTarnNodeList* previous = nullptr;
        CTarnNodeList* list = bus.GetRootNode();
        for (std::uint32_t n = 0; n < bus.GetNumberOfDevice() && list != nullptr; ++n) {
            // The audio node's GUID identifies the list; the MIDI node's is used only when there
            // is no audio node.
            const CTarnBaseNode* node = list->GetAudioNode();
            if (node == nullptr) node = list->GetMIDINode();
            if (node != nullptr && node->GetGuid() == guid) {
                // Unlinked before it is deleted, since its next pointer is needed to close the
                // gap. The first list has no predecessor, so there the bus's root moves on
                // instead.
                if (previous == nullptr) bus.SetRootNode(list->GetNextNode());
                else previous->SetNextNode(list->GetNextNode());
                const std::uint32_t remaining = bus.GetNumberOfDevice() - 1;
                bus.SetNumberOfDevice(remaining, remaining);
                // The local device is a second pointer to the same list and would dangle after the
                // delete.
                if (bus.GetLocalDevice() == list) bus.SetLocalDevice(nullptr);
                delete list;
                return true;
            }
            previous = list;
            list = list->GetNextNode();
        }
        return false;
    });
}
