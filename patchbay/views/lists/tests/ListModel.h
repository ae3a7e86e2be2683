// A model for the list tests: devices on one bus with names, rates, word clocks and plug nicknames, and the node
// manager that resolves connection records.
#pragma once

#include <string>
#include <vector>

#include "CNodeManager.h"
#include "CPlugItem.h"
#include "LOutlineItem.h"
#include "ModelBuilder.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"

namespace listtest {

using patchbay_test::NodeDesc;
using patchbay_test::PlugDesc;

// A device with two audio and two MIDI plugs each way.
inline NodeDesc Device(std::uint64_t guid, const std::string& nickname, const std::string& module = "Module") {
    NodeDesc desc;
    desc.guid = guid;
    desc.nickname = nickname;
    desc.module = module;
    desc.audioIn = std::vector<PlugDesc>(2);
    desc.audioOut = std::vector<PlugDesc>(2);
    desc.midiIn = std::vector<PlugDesc>(2);
    desc.midiOut = std::vector<PlugDesc>(2);
    return desc;
}

class ListModel {
public:
    explicit ListModel(const std::vector<NodeDesc>& devices) {
        patchbay_test::GiveTree(manager, {devices});
        nodes.SetAppMgr(&manager);
    }
    CTarnNodeList* At(std::size_t index) const { return patchbay_test::NodeListAt(manager, index); }
    CTarnAudioNode* Audio(std::size_t index) const { return At(index)->GetAudioNode(); }
    CTarnMIDINode* MIDI(std::size_t index) const { return At(index)->GetMIDINode(); }
    CTarnAudioPlug* AudioOut(std::size_t node, std::uint32_t plug) const { return Audio(node)->GetAudioOut(plug); }
    CTarnAudioPlug* AudioIn(std::size_t node, std::uint32_t plug) const { return Audio(node)->GetAudioIn(plug); }
    CTarnMIDIPlug* MIDIOut(std::size_t node, std::uint32_t plug) const { return MIDI(node)->GetMIDIOut(plug); }
    CTarnMIDIPlug* MIDIIn(std::size_t node, std::uint32_t plug) const { return MIDI(node)->GetMIDIIn(plug); }
    // A record at the output naming the input of another device.
    template <typename Plug>
    void Wire(Plug* output, std::size_t peerNode, std::uint32_t peerPlug) {
        patchbay_test::AddRecord(*output, At(peerNode)->GetAudioNode()->GetGuid(), peerPlug);
    }

    CTarnAppMgr manager;
    CNodeManager nodes;
};

template <typename Plug>
void Nickname(Plug* plug, const std::string& nickname) {
    plug->SetNickname(patchbay_test::Text(nickname));
}

// The text a row shows in a column: a plug row's whole (as the model keeps texts), any other row's Mac Roman.
inline std::string CellText(LOutlineItem& item, TableIndexT col) {
    if (const auto* row = dynamic_cast<const CPlugItem*>(&item)) return row->CellText(STableCell(1, col));
    SOutlineDrawContents contents;
    item.GetDrawContents(STableCell(1, col), contents);
    return std::string(reinterpret_cast<const char*>(contents.outTextString + 1), contents.outTextString[0]);
}

}  // namespace listtest
