// Writes a document's network model and its document information as configuration XML to an open stdio
// stream, walking the model in the format's order; nothing is built in memory and nothing is read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "XMLTarnDocInfo.h"

class CTarnAppMgr;
class CTarnBusList;
class CTarnInterfaceList;
class CTarnNodeList;
class CTarnPlugCommon;
class CTarnMIDIPlug;
struct tag_TarnConnectInfo;

class CSaveACXMLData {
public:
    CSaveACXMLData() = default;
    virtual ~CSaveACXMLData() = default;
    CSaveACXMLData(const CSaveACXMLData&) = delete;
    CSaveACXMLData& operator=(const CSaveACXMLData&) = delete;

    // 0 after the whole document was written and flushed; -1, writing nothing, without a manager; 1 when the
    // stream refused a write or the flush.
    int SaveACXMLData(std::FILE* stream, CTarnAppMgr* appMgr, const XMLTarnDocInfo* docInfo, std::uint8_t extension);

    // The MIDI plug a connection record names on the bus: an input (isInput) or an output; null when none.
    static CTarnMIDIPlug* SearchConnectMIDIPlug(bool isInput, const tag_TarnConnectInfo* record, CTarnBusList* bus);

    // Indentation, then the formatted text.
    void fmt(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // One attribute of a start tag: its name and its value as the model holds it (null: empty), escaped when
    // the tag is written.
    struct Attr {
        Attr(const char* attributeName, const char* modelText)
            : name(attributeName), value(modelText != nullptr ? modelText : "") {}
        Attr(const char* attributeName, std::string text) : name(attributeName), value(std::move(text)) {}
        const char* name;
        std::string value;
    };
    using Attrs = std::vector<Attr>;

private:

    void StartTag(const char* name, const Attrs& attrs = {});
    void EmptyTag(const char* name, const Attrs& attrs);
    void EndTag(const char* name);
    void MetadataLine(const Attrs& attrs, const std::string& cdata);

    void SaveInterfaceInfo(CTarnInterfaceList* interface);
    void SaveBusInfo(CTarnBusList* bus);
    void SaveBusMetadata(CTarnBusList* bus);
    void SaveNodeInfo(CTarnNodeList* list);
    void SaveNodeMetadata(CTarnNodeList* list);
    void SavePlugInfo(CTarnNodeList* list);
    // Word-clock plugs share the plug writers: they carry the same texts and numbers as the others.
    void SaveDevicePlug(const CTarnPlugCommon& plug, bool computer);
    void SaveHALsInfo(CTarnInterfaceList* interface);
    void SaveHALsNodeAppInfo(CTarnNodeList* list);
    void SaveHALsPlugAppInfo(const CTarnPlugCommon& plug);
    void SaveHALsNodeCtrlInfo(CTarnNodeList* list);
    void SaveHALsPlugCtrlInfo(const CTarnPlugCommon& plug);
    void SaveHALsMUXPlugInfo(const CTarnPlugCommon& plug);
    void SaveConnectionsInfo(CTarnInterfaceList* interface);
    void SaveConnectionNodeInfo(CTarnNodeList* list);
    void SaveConnectionPlugInfo(const CTarnPlugCommon& plug);

    // The computer's MIDI plugs of one direction that meet another device of the bus, each once.
    static std::vector<CTarnMIDIPlug*> CollectComputerMIDIPlugs(CTarnNodeList* computer, bool input);

    std::int32_t m_level = 0;
    std::uint32_t m_template = 0;
    std::FILE* m_stream = nullptr;
    const XMLTarnDocInfo* m_docInfo = nullptr;
    // The extension argument of this save: the computer's MIDI plugs are then written only where they meet
    // another device.
    std::uint8_t m_extension = 0;
    bool m_failed = false;
};
