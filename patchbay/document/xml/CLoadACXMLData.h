// Reads a configuration XML file into a fresh patchbay model that it hands to the document's file manager, and
// fills the document information from the patchbay's own metadata. The device half (plugs, HAL descriptions
// and connections) is in CLoadACXMLDevice.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CFString.h"
#include "CFURL.h"
#include "CFXMLNode.h"
#include "ConfigKeywords.h"
#include "XMLTarnDocInfo.h"

class CExXMLTrees;
class CTarnAppMgr;
class CTarnBusList;
class CTarnInterfaceList;
class CTarnNodeList;
class CTarnPlugCommon;
struct MetadataInfo;
struct FSSpec;
namespace config_reader {
struct ControlPlugTexts;
struct PlugTexts;
class ReadIndex;
class TreeLookups;
}  // namespace config_reader

// The keyword table of one load: interned names by index.
using ConfigKeywordTable = const char* [kKeywordCount];

class CLoadACXMLData {
public:
    CLoadACXMLData();
    virtual ~CLoadACXMLData() = default;
    CLoadACXMLData(const CLoadACXMLData&) = delete;
    CLoadACXMLData& operator=(const CLoadACXMLData&) = delete;

    // 0 when the file was read (whatever it held), 1 when it is no configuration document (unreadable, not
    // XML, or another root); on 1 neither docInfo nor its file manager is touched. defaultVersion is the
    // file version assumed when the file names none.
    int LoadACXMLData(CFURLRef url, CTarnAppMgr* appMgr, XMLTarnDocInfo* docInfo, std::uint32_t defaultVersion);
    // The same for an FSSpec record; 1 when it names no file.
    int LoadACXMLData(const FSSpec* fileSpec, CTarnAppMgr* appMgr, XMLTarnDocInfo* docInfo,
                      std::uint32_t defaultVersion);

    std::uint32_t GetFileVersion() const { return m_fileVersion; }
    // The number of template devices read so far: each gets the template GUID minus the count before it.
    std::uint64_t GetApparentGUID() const { return m_apparentGUID; }

private:
    // The format's levels, each with the keyword table first.
    int ProcInterface(ConfigKeywordTable& kw, CFXMLTreeRef network, CFXMLTreeRef hals, CFXMLTreeRef connections,
                      std::uint32_t interfaceIndex, CTarnInterfaceList* interface, XMLTarnDocInfo* docInfo);
    int ProcBus(ConfigKeywordTable& kw, CFXMLTreeRef busElement, CFXMLTreeRef hals, CFXMLTreeRef connections,
                std::uint32_t interfaceIndex, std::uint32_t busIndex, CTarnBusList* bus, XMLTarnDocInfo* docInfo);
    void ProcBusMetaData(ConfigKeywordTable& kw, CFXMLTreeRef container, CTarnBusList* bus, XMLTarnDocInfo* docInfo);
    void ProcNodeMetaData(ConfigKeywordTable& kw, CFXMLTreeRef container, CTarnNodeList* list);
    int ProcNode(ConfigKeywordTable& kw, CFXMLTreeRef device, CFXMLTreeRef tarnDevice, CFXMLTreeRef hals,
                 CFXMLTreeRef connections, CTarnNodeList* list, std::uint32_t deviceIndex, XMLTarnDocInfo* docInfo);
    // The rate a device's file entry says it runs at (above the default rate, in mode 0, the mode that runs there).
    void TakeFileRate(CTarnNodeList* list, std::uint32_t rate);
    // The texts of the type element's plugs, in file order, each read once.
    std::vector<config_reader::PlugTexts> ReadPlugTexts(ConfigKeywordTable& kw, CFXMLTreeRef typeElement,
                                                        bool computer);
    // Notes the rate a device's entry says (0 for none) by the stream endpoints of its plugs, for the bus's pass.
    void NoteBusRate(const std::vector<config_reader::PlugTexts>& plugs, CTarnNodeList* list, bool computer,
                     std::uint32_t rate);
    // After a bus is read: a computer whose entry says no rate runs at the one rate the devices the file's patches
    // join it to say, or failing that the one rate the bus's devices say.
    void SettleComputerRates();
    // Reads one plug of any kind into its slot (the caller sets the direction flag of audio and MIDI plugs).
    std::uint8_t ProcPlug(ConfigKeywordTable& kw, const config_reader::PlugTexts& texts, CFXMLTreeRef halTransporter,
                          CFXMLTreeRef connections, CTarnPlugCommon* plug, std::uint32_t slot);
    std::uint8_t ProcConnection(ConfigKeywordTable& kw, CFXMLTreeRef connections, CTarnPlugCommon* plug);
    // "audio", "midi" or "clock" for the plug linked by linkID (a new string, the caller releases it), or null.
    CFStringRef GetPlugTypefromHALElement(ConfigKeywordTable& kw, const char* linkID, CFXMLTreeRef halTransporter);
    // The plug's stream sequence (MIDI: sequence x 8 + sub-sequence), 0 when its description is not found.
    std::uint32_t GetPlugSequencefromHALElement(ConfigKeywordTable& kw, const char* linkID,
                                                CFXMLTreeRef halTransporter);
    // The "NodeControlPlug" that the link's first "NodeApplicationPlug" implements, or null.
    const config_reader::ControlPlugTexts* FirstControlPlug(const char* linkID, CFXMLTreeRef halTransporter);

    // Fills record from one "Metadata" element: its identifiers lower-cased, its CDATA as it is.
    const MetadataInfo& ReadMetadataRecord(ConfigKeywordTable& kw, CFXMLTreeRef metadata, MetadataInfo& record);

    // Lookups by keyword: the first child of a name, the next sibling of the same name, the attribute as a model
    // text (cut at 255 bytes), lower-cased on request (false when absent).
    CFXMLTreeRef Child(ConfigKeywordTable& kw, CFXMLTreeRef parent, EConfigKeyword name);
    CFXMLTreeRef Next(ConfigKeywordTable& kw, CFXMLTreeRef element, EConfigKeyword name);
    int CountChildren(ConfigKeywordTable& kw, CFXMLTreeRef parent, EConfigKeyword name);
    bool Attr(ConfigKeywordTable& kw, CFXMLTreeRef element, EConfigKeyword name, char (&out)[256], bool lower = false);

    // Of one load.
    CExXMLTrees* m_trees = nullptr;
    config_reader::TreeLookups* m_lookups = nullptr;
    config_reader::ReadIndex* m_index = nullptr;
    CTarnAppMgr* m_appMgr = nullptr;
    std::uint32_t m_fileVersion = 0;
    std::uint64_t m_apparentGUID = 0;
    // Of the bus being read: the rates its devices' entries say, also by their plugs' stream endpoints, and its
    // computers whose entries say none with their endpoints.
    struct BusRates {
        std::set<std::uint32_t> said;
        std::map<std::string, std::uint32_t> saidAt;
        std::vector<CTarnNodeList*> computersWithout;
        std::vector<std::string> computerEndpoints;
    };
    BusRates m_busRates;
};
