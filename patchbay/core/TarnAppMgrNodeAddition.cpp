// Offline (template) nodes: a device placed by the user that is not on the bus, built from the node-addition
// dialog's parameters and the bundle's plug table.
#include <charconv>
#include <string>

#include "TarnAppMgr.h"
#include "TarnBundleTables.h"

namespace {

// A module name equal to this makes NodeAddition build the computer itself: it gets a PC node,
// becomes the bus's local device and is made clock master. Any other name gives a template device.
constexpr char kComputerModule[] = "Streaming Driver";
// The GUID text of a template node (14 digits, not 16); read as hexadecimal it gives the first template's GUID.
constexpr char kTemplateGuidText[] = "ffffffffffffff";
constexpr char kComputerGuidText[] = "0";
// The enabler's metadata creator identifier: the record holds the device's channel selection for it.
constexpr char kNilUUID[] = "00000000-0000-0000-0000-000000000000";
constexpr char kCreatorUUID[] = "6e634d65-49c2-44a0-8538-846f873d7894";

// Bad input is not reported: from_chars leaves value at 0 when the text is empty, does not start
// with a digit of the base or does not fit 64 bits, and it stops at the first character that is no
// digit. "12ab" in base 10 gives 12. A "0x" prefix is not understood; base 16 would read only its
// 0.
std::uint64_t Parse(const std::string& text, int base) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, base);
    return value;
}

// "X" for each selected channel, "-" for the rest.
std::string Selection(std::uint32_t selected, std::uint32_t channels) {
    // Selection(2, 4) gives "XX--". The selected channels are taken to be the first ones, a
    // selected count above channels marks them all, and the text ends at kTarnTextSize marks
    // however many channels there are.
    std::string marks;
    for (std::uint32_t c = 0; c < channels && marks.size() < kTarnTextSize; ++c) marks += c < selected ? 'X' : '-';
    return marks;
}

MetadataInfo* OfflineMetadata(const SNodeAdditionParam& param, bool computer) {
    // An array of one, handed to the node list by NodeAddition, which sets the metadata count to 1
    // beside it. The computer's record has both channel elements but no marks in them.
    auto* record = new MetadataInfo[1];
    CTarnAppMgr::CopyUUIDAttachBraces(record[0].dataTypeID, kNilUUID);
    CTarnAppMgr::CopyUUIDAttachBraces(record[0].classID, kNilUUID);
    CTarnAppMgr::CopyUUIDAttachBraces(record[0].creatorID, kCreatorUUID);
    const std::string xml =
        computer ? std::string("<tCMS><Device><selInputChannels/><selOutputChannels/></Device></tCMS>")
                 : "<tCMS><Device><selInputChannels>" + Selection(param.audioIns, param.audioInChannels) +
                       "</selInputChannels><selOutputChannels>" + Selection(param.audioOuts, param.audioOutChannels) +
                       "</selOutputChannels></Device></tCMS>";
    TarnFormatText(record[0].data, sizeof record[0].data, "%s", xml.c_str());
    return record;
}

template <typename Node, typename Plug, typename Fill>
void MakePlugs(Node& node, bool input, std::uint32_t count, Fill fill) {
    // A count of 0 leaves the plugs and the plug count of that direction as they are.
    if (count == 0) return;
    if (input) node.SetInPlugNum(count);
    else node.SetOutPlugNum(count);
    node.ReleasePlug(input);
    auto* plugs = new Plug[count];
    // Decided at compile time: the branch for the other plug type is not instantiated, so a MIDI
    // node needs no audio setters and the reverse.
    if constexpr (std::is_same_v<Plug, CTarnAudioPlug>) {
        if (input) node.SetAudioIn(plugs);
        else node.SetAudioOut(plugs);
    } else {
        if (input) node.SetMIDIIn(plugs);
        else node.SetMIDIOut(plugs);
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        // The owner is set before fill runs, so the callback can already reach the node through
        // its plug.
        plugs[k].SetOwner(&node);
        fill(&plugs[k], static_cast<int>(k));
    }
}

}  // namespace

// A manager without interfaces gets one; every interface gets the node on its first bus.
int CTarnAppMgr::NodeAddition(SNodeAdditionParam* param) {
    // The result is 1 on every path, a null parameter included, so it does not tell whether a node
    // was added.
    if (param == nullptr) return 1;
    // The loop below goes by m_interfaceCount, so with no interface at all the node would be put
    // nowhere.
    if (m_interfaceCount == 0 || GetInterfaceList(0) == nullptr) {
        auto* interfaces = new CTarnInterfaceList[1];
        interfaces[0].SetIEEE1394InterfaceID(0);
        SetInterfaceList(1, interfaces);
    }
    // plugTable is obtained from table, so table has to stay in scope until the loop is done.
    TarnBundleTable table("HALUUID");
    CFDictionaryRef plugTable = table.Dictionary();
    for (std::uint32_t i = 0; i < m_interfaceCount; ++i) {
        CTarnInterfaceList* interfaceList = GetInterfaceList(i);
        if (interfaceList == nullptr) continue;
        if (interfaceList->GetNumberOfBuses() == 0 || interfaceList->GetBusList(0) == nullptr) {
            auto* buses = new CTarnBusList[1];
            buses[0].SetOwner(interfaceList);
            buses[0].SetVirtualBusUUID(DupXMLstr(""));
            buses[0].SetDeviceGeneration(DupXMLstr(""));
            buses[0].SetBusUUID(DupXMLstr(""));
            buses[0].SetBusName(DupXMLstr(""));
            interfaceList->SetParameter(1, buses);
        }
        // b stays 0 when bus 0 is there. It is kept because the node list's ID is made of the
        // interface index and this bus index.
        std::uint32_t b = 0;
        while (b < interfaceList->GetNumberOfBuses() && interfaceList->GetBusList(b) == nullptr) ++b;
        CTarnBusList* bus = interfaceList->GetBusList(b);
        if (bus == nullptr) continue;
        // Both arguments are worked out before the call, so 3 devices become (4, 4).
        // DeleteDisableObject walks the chain no further than this count, so the count and the
        // chain below must grow together.
        bus->SetNumberOfDevice(bus->GetNumberOfDevice() + 1, bus->GetNumberOfDevice() + 1);

        auto* list = new CTarnNodeList;
        list->SetID(i, b);
        list->SetOwner(bus);
        // The new list goes to the end of the chain, or becomes the root of an empty bus, so the
        // order of the existing devices does not change.
        CTarnNodeList* last = bus->GetRootNode();
        while (last != nullptr && last->GetNextNode() != nullptr) last = last->GetNextNode();
        if (last == nullptr) bus->SetRootNode(list);
        else last->SetNextNode(list);

        const bool computer = param->moduleName == kComputerModule;
        std::uint32_t elementType = kTransporterElement;
        if (computer) {
            // The bus now points at this list as its local device as well as through the chain;
            // whoever removes the list must clear that pointer too, as DeleteDisableObject does.
            list->SetPCNode(new CTarnPCNode);
            bus->SetLocalDevice(list);
            elementType = kComputerElement;
        }
        const char* guidText = computer ? kComputerGuidText : kTemplateGuidText;
        list->SetModuleName(DupXMLstr(param->moduleName.c_str()));
        list->SetGuidStr(DupXMLstr(guidText));
        list->SetPortConType(DupXMLstr(""));
        list->SetPortID(DupXMLstr(""));
        list->SetVendorName(DupXMLstr(param->vendorName.c_str()));
        list->SetNickname(DupXMLstr(param->nickname.c_str()));
        list->SetMetadata(OfflineMetadata(*param, computer));
        list->SetNumberOfMetadata(1);
        list->SetVendorID(DupXMLstr(param->vendorID.c_str()));
        list->SetModelID(DupXMLstr(param->modelID.c_str()));
        list->SetTransporterUUID(NewUUIDText());
        list->SetElementType(elementType);
        list->SetMode(param->mode);
        list->SetNodeIcon(param->icon);
        list->SetBackColor(COLORREF{param->colour[0], param->colour[1], param->colour[2]});

        // Both nodes are used without a null check: the code relies on a new CTarnNodeList having
        // its audio and MIDI nodes already.
        CTarnAudioNode& audio = *list->GetAudioNode();
        CTarnMIDINode& midi = *list->GetMIDINode();
        audio.SetCurrentFs(param->currentRate);
        audio.SetMasterFs(param->masterRates);
        audio.SetSlaveFs(param->slaveRates);
        // The vendor ID, read as decimal, fills the upper 32 bits and the model ID the lower 32.
        // Vendor "1" and model "2" give 0x0000000100000002. The mask keeps a large model number
        // out of the vendor half.
        const std::uint64_t modelID = (Parse(param->vendorID, 10) << 32) | (Parse(param->modelID, 10) & 0xFFFFFFFFu);
        // Offline nodes count down from the template GUID, so each has one of its own.
        const std::uint64_t guid = Parse(guidText, 16) - m_addedNodes;
        // The audio and MIDI halves of a device carry the same GUID and model ID, but DupXMLstr is
        // called anew for each so that they do not share a text buffer.
        for (CTarnBaseNode* node : {static_cast<CTarnBaseNode*>(&audio), static_cast<CTarnBaseNode*>(&midi)}) {
            node->SetDisable(true);
            node->SetVendorName(DupXMLstr(param->vendorName.c_str()));
            node->SetModelID(modelID, modelID);
            node->SetGuidStr(DupXMLstr(guidText));
            node->SetGuid(guid);
            node->SetPosition(CPoint{static_cast<std::int32_t>(AreaOfCategory(param->icon)), 0});
            node->ClearNewNodeFlag();
        }
        // Counted for each node made, not for each call: with two interfaces and a counter at 0,
        // one template call uses 0xffffffffffffff and then 0xfffffffffffffe. It is raised before
        // the plug table is tested, so a node without plugs uses up its number as well.
        ++m_addedNodes;
        audio.GetWClkNode()->SetWClockNo(computer ? 1 : 0);
        audio.GetWClkNode()->SetMaster(computer);

        // Without the plug table the node has no plugs.
        if (plugTable == nullptr) continue;
        MakePlugs<CTarnAudioNode, CTarnAudioPlug>(audio, false, param->audioOuts, [&](CTarnAudioPlug* plug, int k) {
            ProcAudioOutPlug(param, plug, k, plugTable);
        });
        MakePlugs<CTarnAudioNode, CTarnAudioPlug>(audio, true, param->audioIns, [&](CTarnAudioPlug* plug, int k) {
            ProcAudioInPlug(param, plug, k, plugTable);
        });
        MakePlugs<CTarnMIDINode, CTarnMIDIPlug>(midi, false, param->midiOuts, [&](CTarnMIDIPlug* plug, int k) {
            ProcMIDIOutPlug(param, plug, k, plugTable);
        });
        MakePlugs<CTarnMIDINode, CTarnMIDIPlug>(midi, true, param->midiIns, [&](CTarnMIDIPlug* plug, int k) {
            ProcMIDIInPlug(param, plug, k, plugTable);
        });
        // The clock node gets one output and one input whatever the dialog's plug counts are.
        // Owners are set before the Proc calls, as in MakePlugs.
        CTarnWClkNode& clock = *audio.GetWClkNode();
        clock.SetOutPlugNum(1);
        clock.SetInPlugNum(1);
        clock.SetWClkOut(new CTarnWClkPlug[1]);
        clock.SetWClkIn(new CTarnWClkPlug[1]);
        clock.GetWClkOut(0)->SetOwner(&clock);
        clock.GetWClkIn(0)->SetOwner(&clock);
        ProcWClkOutPlug(clock.GetWClkOut(0), 0, plugTable);
        ProcWClkInPlug(clock.GetWClkIn(0), 0, plugTable);
    }
    return 1;
}
