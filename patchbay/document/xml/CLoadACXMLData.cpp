/*
 * Reads a configuration file into the model: an array of interfaces, an array of buses for each,
 * and a linked list of devices for each bus. LoadACXMLData parses the file and sets up the
 * lookups, then control passes down through ProcInterface and ProcBus to ProcNode. The members
 * m_trees, m_lookups and m_index point at locals of LoadACXMLData, so the helpers work only while
 * a load is running. A bus's metadata is read before its devices, so the file version and window
 * settings are known by then.
 */
#include "CLoadACXMLData.h"

#include <cstdlib>
#include <cstring>

#include "CExXMLTrees.h"
#include "CLoadACXMLInternal.h"
#include "CFXMLParser.h"
#include "ConfigMetadataIds.h"
#include "ConfigXMLText.h"
#include "Files.h"
#include "TarnAppMgr.h"
#include "TarnFileMgr.h"

using config_reader::OwnedTree;

namespace {

// "1.1.0" -> 110: the first, third and fifth characters as digits; a missing or non-digit character counts 0.
std::uint32_t FileVersion(const char* text) {
    const std::size_t length = std::strlen(text);
    std::uint32_t version = 0;
    // These are fixed positions, not fields split at the dots: "1.2" gives 1, 2 and a missing
    // fifth character, so 120.
    for (std::size_t at : {0u, 2u, 4u}) {
        const char c = at < length ? text[at] : '0';
        version = version * 10 + ((c >= '0' && c <= '9') ? static_cast<std::uint32_t>(c - '0') : 0);
    }
    return version;
}

}  // namespace

CLoadACXMLData::CLoadACXMLData() = default;

// The keyword table names the same words as the lookups, which hold them as CF strings for the whole load.
CFXMLTreeRef CLoadACXMLData::Child(ConfigKeywordTable&, CFXMLTreeRef parent, EConfigKeyword name) {
    return m_lookups->First(parent, name);
}

CFXMLTreeRef CLoadACXMLData::Next(ConfigKeywordTable&, CFXMLTreeRef element, EConfigKeyword name) {
    return m_lookups->Next(element, name);
}

int CLoadACXMLData::CountChildren(ConfigKeywordTable&, CFXMLTreeRef parent, EConfigKeyword name) {
    return m_lookups->Count(parent, name);
}

bool CLoadACXMLData::Attr(ConfigKeywordTable&, CFXMLTreeRef element, EConfigKeyword name, char (&out)[256],
                          bool lower) {
    return m_lookups->Attr(element, name, out, lower);
}

const MetadataInfo& CLoadACXMLData::ReadMetadataRecord(ConfigKeywordTable& kw, CFXMLTreeRef metadata,
                                                      MetadataInfo& record) {
    // Fills the caller's record in place and returns that same record, so the result lives as long
    // as the caller's array.
    Attr(kw, metadata, kKwDataTypeID, record.dataTypeID, true);
    Attr(kw, metadata, kKwClassID, record.classID, true);
    Attr(kw, metadata, kKwCreatorID, record.creatorID, true);
    ConfigTextFromString(m_trees->GetCDATA(metadata), record.data);
    return record;
}

int CLoadACXMLData::LoadACXMLData(const FSSpec* fileSpec, CTarnAppMgr* appMgr, XMLTarnDocInfo* docInfo,
                                  std::uint32_t defaultVersion) {
    FSRef ref;
    // A file that cannot be resolved returns 1 here, before the other overload sets m_fileVersion.
    if (fileSpec == nullptr || FSpMakeFSRef(fileSpec, &ref) != noErr) return 1;
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    if (url == nullptr) return 1;
    const int result = LoadACXMLData(url, appMgr, docInfo, defaultVersion);
    CFRelease(url);
    return result;
}

int CLoadACXMLData::LoadACXMLData(CFURLRef url, CTarnAppMgr* appMgr, XMLTarnDocInfo* docInfo,
                                  std::uint32_t defaultVersion) {
    // The default stands unless a patchbay metadata record in the file carries a version, which
    // ProcBusMetaData then stores over it.
    m_fileVersion = defaultVersion;
    if (url == nullptr || docInfo == nullptr) return 1;
    const OwnedTree document(
        CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion));
    if (document == nullptr) return 1;
    CExXMLTrees trees(document.get());
    // Every lookup starts from the configuration root; a document without one is no configuration.
    if (trees.GetRoot() == nullptr) return 1;

    // From here on the load returns 0. The caller's docInfo is first written below, so a file that
    // fails to parse or has no root leaves it untouched. The values set here remain wherever the
    // file's metadata gives none.
    m_appMgr = appMgr;
    docInfo->windowX = -1;
    docInfo->windowY = -1;
    docInfo->windowWidth = 0;
    docInfo->windowHeight = 0;
    docInfo->reserved1 = 0;
    docInfo->reserved2 = 0;
    docInfo->reserved3 = 0;
    docInfo->applyValue = 0;

    ConfigKeywordTable kw{};
    // The table is filled before the lookups are built over it.
    InitSymTab(kw);
    config_reader::TreeLookups lookups(trees, kw);
    m_trees = &trees;
    m_lookups = &lookups;
    CFXMLTreeRef root = trees.GetRoot();
    const int networks = CountChildren(kw, root, kKwIEEE1394Network);
    // With no networks this is a valid empty array, and the loop below does not run.
    auto* interfaces = new CTarnInterfaceList[static_cast<std::size_t>(networks)];
    CFXMLTreeRef hals = Child(kw, root, kKwHALs);
    CFXMLTreeRef connections = Child(kw, root, kKwConnections);
    config_reader::ReadIndex index(lookups, hals, connections);
    m_index = &index;
    // The file manager gets the array before it is filled. The loop goes on writing through the
    // same pointer, so the array must not be replaced before the loop ends.
    if (docInfo->fileMgr != nullptr) {
        docInfo->fileMgr->SetInterfaceList(interfaces);
        docInfo->fileMgr->SetNumberOfInterface(static_cast<std::uint32_t>(networks));
    }
    CFXMLTreeRef network = Child(kw, root, kKwIEEE1394Network);
    // The index and the element advance together, so interfaces[i] describes the i-th network
    // element in file order.
    for (int i = 0; i < networks; ++i, network = Next(kw, network, kKwIEEE1394Network)) {
        char generation[256];
        if (Attr(kw, network, kKwBusConfigGeneration, generation)) {
            interfaces[i].SetBusConfigGeneration(DupXMLstr(generation, interfaces[i].GetBusConfigGeneration()));
        }
        interfaces[i].SetIEEE1394InterfaceID(static_cast<std::uint32_t>(i));
        // The result is not used: a device that fails ends the reading of its own network, and the
        // next network is still read.
        ProcInterface(kw, network, hals, connections, static_cast<std::uint32_t>(i), &interfaces[i], docInfo);
    }
    // Without a file manager nothing else took the array, so it is freed here; otherwise it is
    // left to the manager.
    if (docInfo->fileMgr == nullptr) delete[] interfaces;
    // The pointers refer to locals that end with this call, so they are cleared before it returns.
    m_index = nullptr;
    m_lookups = nullptr;
    m_trees = nullptr;
    ReleaseSymTab();
    return 0;
}

int CLoadACXMLData::ProcInterface(ConfigKeywordTable& kw, CFXMLTreeRef network, CFXMLTreeRef hals,
                                  CFXMLTreeRef connections, std::uint32_t interfaceIndex,
                                  CTarnInterfaceList* interface, XMLTarnDocInfo* docInfo) {
    if (network == nullptr) return 0;
    const int count = CountChildren(kw, network, kKwIEEE1394Bus);
    auto* buses = new CTarnBusList[static_cast<std::size_t>(count)];
    // The buses are attached before they are read, so those already filled stay in the model when
    // a later one stops the loop.
    interface->SetParameter(static_cast<std::uint32_t>(count), buses);
    CFXMLTreeRef busElement = Child(kw, network, kKwIEEE1394Bus);
    for (int j = 0; j < count; ++j, busElement = Next(kw, busElement, kKwIEEE1394Bus)) {
        CTarnBusList* bus = &buses[j];
        bus->SetOwner(interface);
        char text[256];
        if (Attr(kw, busElement, kKwVirtualBusID, text, true))
            bus->SetVirtualBusUUID(DupXMLstr(text, bus->GetVirtualBusUUID()));
        if (Attr(kw, busElement, kKwDeviceGeneration, text))
            bus->SetDeviceGeneration(DupXMLstr(text, bus->GetDeviceGeneration()));
        if (Attr(kw, busElement, kKwBusID, text, true)) bus->SetBusUUID(DupXMLstr(text, bus->GetBusUUID()));
        if (Attr(kw, busElement, kKwBusName, text)) bus->SetBusName(DupXMLstr(text, bus->GetBusName()));
        ProcBusMetaData(kw, Child(kw, busElement, kKwMetadataContainer), bus, docInfo);
        // This counts the device elements in the file, before ProcBus builds any node for them.
        bus->SetNumberOfDevice(static_cast<std::uint32_t>(CountChildren(kw, busElement, kKwIEEE1394Device)), 0);
        if (ProcBus(kw, busElement, hals, connections, interfaceIndex, static_cast<std::uint32_t>(j), bus, docInfo) ==
            0) {
            return 0;
        }
    }
    return 1;
}

int CLoadACXMLData::ProcBus(ConfigKeywordTable& kw, CFXMLTreeRef busElement, CFXMLTreeRef hals,
                            CFXMLTreeRef connections, std::uint32_t interfaceIndex, std::uint32_t busIndex,
                            CTarnBusList* bus, XMLTarnDocInfo* docInfo) {
    CTarnNodeList* previous = nullptr;
    int result = 1;
    // The rates are gathered afresh for each bus, so one bus's devices do not affect how the next
    // one is settled.
    m_busRates = {};
    CFXMLTreeRef device = Child(kw, busElement, kKwIEEE1394Device);
    for (int k = 0; device != nullptr; ++k, device = Next(kw, device, kKwIEEE1394Device)) {
        auto* list = new CTarnNodeList;
        // The first device becomes both the bus's root and its local device, and later ones are
        // chained in file order. The previous pointer is null until the first node is placed, so
        // the first pass must take this branch.
        if (bus->IsRootNode()) {
            bus->SetRootNode(list);
            bus->SetLocalDevice(list);
        } else {
            previous->SetNextNode(list);
        }
        previous = list;
        list->SetID(interfaceIndex, busIndex);
        list->SetOwner(bus);
        char model[256];
        if (Attr(kw, device, kKwModel, model)) {
            list->SetModuleName(DupXMLstr(model, list->GetModuleName()));
            // A device whose model equals the streaming driver keyword gets its computer node
            // here, before ProcNode is handed the list.
            if (std::strcmp(model, kw[kKwStreamingDriver]) == 0) list->SetPCNode(new CTarnPCNode);
        }
        CFXMLTreeRef tarnDevice = Child(kw, device, kKwTarnDevice);
        // The rest of a bus cannot be placed without its device descriptions.
        if (tarnDevice == nullptr) break;
        // A failure here returns 0, which makes ProcInterface skip the network's remaining buses.
        // The break above leaves the result at 1, so after a missing description the next bus is
        // still read. In both cases the current node is already linked into the list.
        if (ProcNode(kw, device, tarnDevice, hals, connections, list, static_cast<std::uint32_t>(k), docInfo) == 0) {
            result = 0;
            break;
        }
    }
    // The devices read so far stay in the model, their rates settled as the whole bus's.
    SettleComputerRates();
    return result;
}

void CLoadACXMLData::ProcBusMetaData(ConfigKeywordTable& kw, CFXMLTreeRef container, CTarnBusList* bus,
                                     XMLTarnDocInfo* docInfo) {
    const int count = CountChildren(kw, container, kKwMetadata);
    if (count == 0) return;
    auto* records = new MetadataInfo[static_cast<std::size_t>(count)];
    CFXMLTreeRef metadata = Child(kw, container, kKwMetadata);
    for (int i = 0; i < count; ++i, metadata = Next(kw, metadata, kKwMetadata)) {
        // The record is stored whichever program created it; the creator check below decides only
        // whether its content is also parsed for the patchbay's own settings.
        const MetadataInfo& record = ReadMetadataRecord(kw, metadata, records[i]);
        if (std::strcmp(record.creatorID, kPatchbayCreatorID) != 0) continue;

        // A null name asks for a new tree parsed from the record's CDATA, which this pass owns.
        // The elements found in it below point into that tree, so they must not be kept beyond the
        // pass.
        const OwnedTree content(m_trees->FindChildElement(metadata, nullptr, 0));
        CFXMLTreeRef tarnRouta = content ? Child(kw, content.get(), kKwTarnRouta) : nullptr;
        if (tarnRouta == nullptr) continue;
        char value[256];
        if (Attr(kw, Child(kw, tarnRouta, kKwFile), kKwVersion, value)) m_fileVersion = FileVersion(value);
        CFXMLTreeRef size = Child(kw, tarnRouta, kKwSize);
        // A missing attribute leaves the earlier value alone. When several patchbay records give
        // the same setting, on this bus or a later one, the last one read wins.
        if (Attr(kw, size, kKwHeight, value)) docInfo->windowHeight = static_cast<std::int32_t>(std::atol(value));
        if (Attr(kw, size, kKwWidth, value)) docInfo->windowWidth = static_cast<std::int32_t>(std::atol(value));
        CFXMLTreeRef position = Child(kw, tarnRouta, kKwPosition);
        if (Attr(kw, position, kKwX, value)) docInfo->windowX = static_cast<std::int32_t>(std::atol(value));
        if (Attr(kw, position, kKwY, value)) docInfo->windowY = static_cast<std::int32_t>(std::atol(value));
        if (Attr(kw, Child(kw, tarnRouta, kKwApply), kKwValue, value)) {
            // Only the low byte is kept, so 257 becomes 1.
            docInfo->applyValue = static_cast<std::uint8_t>(std::atol(value) & 0xFF);
        }
    }
    // The bus receives the array after all its records are filled, and it is not freed here.
    bus->SetMetadata(records);
    bus->SetNumberOfMetadata(static_cast<std::uint32_t>(count));
}
