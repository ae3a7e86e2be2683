// A document's manager of the patchbay's network model: the live tree of interfaces the views draw, the
// word-clock-master requests, identify LEDs, lookups and connection-record synchronisation. Devices are
// reached only through the wrapper library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "TarnClkMasMgr.h"
#include "TarnInterfaceList.h"
#include "TarnLeftStreams.h"
#include "TarnOwnedArray.h"

class CProgressCtrl;

// The node-addition dialog's choices for a new offline node.
struct SNodeAdditionParam {
    std::string vendorName;
    std::string vendorID;    // decimal
    std::string moduleName;  // "Streaming Driver" makes the node the computer's own
    std::string modelID;     // decimal
    std::string nickname;
    std::uint32_t currentRate = 0;
    std::uint32_t masterRates = 0;
    std::uint32_t slaveRates = 0;
    std::uint32_t audioOutChannels = 0;
    std::uint32_t audioInChannels = 0;
    std::uint32_t audioOuts = 0;
    std::uint32_t audioIns = 0;
    std::uint32_t midiOuts = 0;
    std::uint32_t midiIns = 0;
    std::uint32_t icon = 0;  // node category 0-4
    std::uint8_t colour[3] = {255, 255, 255};
    std::uint32_t mode = 0;
};

// What the device table says of a node's model (fields whose key the entry lacks keep the caller's values).
struct SNodePropatyListParam {
    std::uint32_t reserved = 0;
    std::uint32_t masterFs = 0;
    std::uint32_t slaveFs = 0;
    std::uint32_t audioOut = 0;     // at most 32
    std::uint32_t audioIn = 0;      // at most 32
    std::uint32_t midiOut = 0;      // at most 16
    std::uint32_t midiIn = 0;       // at most 16
    std::uint32_t category = 0;     // 0 other, 1 "PC", 2 "Mixer", 3 "Synthesizer", 4 "IO"
    std::uint32_t elementType = 0;  // the node list's
};

// Identify state of one device: when its LED goes off (ticks, 0 when idle) and whether the user holds it on.
struct IdentifyProfile {
    std::uint32_t offTimeLow = 0;
    std::uint32_t offTimeHigh = 0;
    bool on = false;
};

class CTarnAppMgr {
public:
    CTarnAppMgr();
    virtual ~CTarnAppMgr();
    CTarnAppMgr(const CTarnAppMgr&) = delete;
    CTarnAppMgr& operator=(const CTarnAppMgr&) = delete;

    // The tree.
    CTarnInterfaceList* GetInterfaceList(std::uint32_t i) const;  // null for an index past the count
    std::uint32_t GetNumberOfInterface() const { return m_interfaceCount; }
    // Takes the array over (the one held before is destroyed unless it is the same).
    void SetInterfaceList(std::uint32_t count, CTarnInterfaceList* interfaces);
    void DeleteObjectAll();
    void ReleaseEnablerCtrl();

    // Word-clock-master requests.
    void ReqWordClockMaster(CTarnAudioNode* node, std::int32_t timeoutMs, bool master, std::uint32_t rate);
    void DeleteClkMasMgr(CTarnAudioNode* node);
    void DeleteClkMasMgr();
    void SetClkMasMgr(CTarnClkMasMgr* head) { m_requests = head; }
    CTarnClkMasMgr* GetClkMasMgr() const { return m_requests; }

    // Identify LEDs and selection.
    int Identify(CTarnBaseNode* node, bool on);
    int SetIdentifyLED(unsigned long all);
    bool SelectNode(std::uint64_t guid, std::vector<CTarnBaseNode*>* changed);

    // Reports message with the node's module name and nickname as a note alert.
    void ReportErrorWidthModuleName(short message, CTarnBaseNode* node);
    // The same with the alert of an MFC style (0x30 caution, 0x10 stop).
    static void ReportWithNodeName(short message, CTarnBaseNode* node, std::uint16_t style);
    // One alert naming each node once, each on a line of its own.
    static void ReportWithNodeNames(short message, const std::vector<CTarnBaseNode*>& nodes, std::uint16_t style);
    // Two strings of the message list as ^0 and ^1 of dialog 'PPob' 20001, run modally under the target until OK.
    void ShowMessageBox(short first, short second);
    void InitErrStatusParam();

    // Streams and the error watch.
    void MemAllocIsochBuf(bool input, CTarnBaseNode* node);
    bool GetAudioSeqStatus(CTarnAudioNode* node, bool input, std::uint32_t master);
    bool GetMIDISeqStatus(CTarnMIDINode* node, bool input, std::uint32_t flag);
    // Counts elapsedMs off an armed watch and runs a step when it runs out; true when a node's error state changed.
    bool CheckError(long elapsedMs);
    bool CheckError();
    int SetOutMaxSpeed(CTarnBaseNode* node, std::uint32_t interfaceIndex, std::uint32_t speed);
    int SetOutSpeedAll(std::uint32_t count, CTarnInterfaceList* interfaces, CProgressCtrl* progress, bool flag);

    // Moving node lists' contents, and removing one.
    void CopyNodeList(CTarnNodeList* src, CTarnNodeList* dst, bool isNewTarget, bool keepTargetNickname);
    void CopyNodeListGUID(CTarnNodeList* src, CTarnNodeList* dst, bool keepNewFlag);
    // The GUID a device known by guid has now: a document node that took a live device's identity in place (a
    // template matched to its device) goes on under the device's GUID; any other GUID stays as it is.
    std::uint64_t CurrentGuid(std::uint64_t guid) const;
    void MoveAudioNode(CTarnNodeList* src, CTarnNodeList* dst);
    void MoveMIDINode(CTarnNodeList* src, CTarnNodeList* dst);
    static void CopyAudioPlug(CTarnAudioNode* srcNode, CTarnAudioNode* dstNode);
    static void CopyMIDIPlug(CTarnMIDINode* srcNode, CTarnMIDINode* dstNode);
    // Writes text to the live device as its user-given name.
    static void SetNodeNickname(CTarnBaseNode* node, const char* text);
    void DeleteDisableObject(std::uint64_t guid);
    // Buffers for the texts the node-information readers fill.
    static void MemAllocNodeParams(CTarnBaseNode* node);
    // Brings the word-clock master flag in line with the master state read again.
    void UpdateAudioNodeInfo(CTarnAudioNode* node);
    static void SetDisableNode(std::uint32_t count, CTarnInterfaceList* interfaces, std::uint32_t speed);
    int ReopenAllNodes(CTarnAudioNode* node, std::uint32_t rate, bool flag);
    int GetResourceInfo();

    // The bundle's property lists, and the checks run on the model before the document acts.
    // True with the list (the caller releases it; none when the file does not parse) when the main bundle has
    // the resource; false when it has none or the file cannot be opened.
    static bool LoadDeviceListTable(CFStringRef name, CFStringRef type, CFPropertyListRef* list);
    // False when a bus holds more node lists than the limit allows (one fewer while adding).
    bool chkNodeNum(bool adding);
    // Tells the person, with a note, that the network holds more devices than the patchbay is made for: once in a
    // run of the program, the first time a document finds it; later documents of the same run say nothing.
    static void NoteTooManyDevices();
    // Tests: the next NoteTooManyDevices tells again, as in a new run.
    static void ForgetTooManyDevicesNote();
    // Tells the person, with a note naming them, that the devices on the computer's other FireWire interfaces are
    // not managed: once in a run, the first time a document reads the network; nothing without such devices.
    static void NoteDevicesNotManaged();
    // Tests: the next NoteDevicesNotManaged tells again, as in a new run.
    static void ForgetDevicesNotManagedNote();
    // False after message 40 when the model's streams would not fit the bus: the bandwidth the application last
    // read, with what released gives back first; the first two arguments are not used.
    bool CheckBandWidthBeforeBeingReflected(unsigned char, unsigned char, std::uint32_t released = 0);
    // The allocation units the model's connected streams would take, each at the speed it would run at.
    std::uint32_t BandwidthNeeded();
    // What the model, read back from the live network, holds on the bus that Apply's disconnection gives back: what
    // the computer's transporter holds for its streams, whatever their connections, and every stream of each device
    // that says it sends, at the speed its streams go at (TarnLeftStreams.h); nothing of a device that does not say so.
    std::uint32_t BandwidthGivenBack(const TarnLiveSending& sending);
    bool ChkNodeTemplete() const;
    bool ChkEnabledNode() const;
    // The first master word-clock node whose outputs feed another; null when none.
    CTarnWClkNode* CheckMasterConnection() const;
    // A live device other than the streaming driver sending at S200.
    static bool S200WarningChecker();
    // The live device with that GUID reaches the computer slower than it could.
    static bool S200WarningChecker(std::uint64_t guid);

    // Default data of new word-clock plugs; 1. The table is not used.
    static int ProcWClkOutPlug(CTarnWClkPlug* plug, int index, CFDictionaryRef table);
    static int ProcWClkInPlug(CTarnWClkPlug* plug, int index, CFDictionaryRef table);
    // A node's word-clock plugs rebuilt, keeping their identity and connections: one input and one output, the
    // computer's node every clock output it has (one for each device it clocks), at least one (kTarnComputerClock).
    static void RebuildClockPlugs(CTarnAudioNode* audio);
    // UUID texts: braced, lower-case, 38 characters.
    static constexpr std::size_t kUUIDTextSize = 39;
    // A new random UUID text into a buffer of at least kUUIDTextSize bytes.
    static void CreateNewUUID(char* buffer);
    // A new random UUID text in a new 256-byte model buffer.
    static char* NewUUIDText();
    // dst (a 256-byte buffer) := "{" + src + "}".
    static void CopyUUIDAttachBraces(char* dst, const char* src);

    // Connections in the model: records on both plugs, one source per input, fan-out on outputs.
    // What a connect answers when a record could not be stored.
    static constexpr int kRecordNotStored = 9004;
    // side 1: the plug is an input; add 1 adds the peer, any other value removes it.
    int UpdateAudioConnectPoint(std::uint32_t side, CTarnAudioPlug* plug, std::uint64_t peerGuid,
                                std::uint32_t peerPlugId, std::int32_t add);
    int UpdateMIDIConnectPoint(std::uint32_t side, CTarnMIDIPlug* plug, std::uint64_t peerGuid,
                               std::uint32_t peerPlugId, std::int32_t add);
    int UpdateWClkConnectPoint(std::uint32_t side, CTarnWClkPlug* plug, std::uint64_t peerGuid,
                               std::uint32_t peerPlugId, std::int32_t add);
    // Normalises the plug's records: a single record counts as none.
    int UpdateAudioConnectPoint(std::uint32_t side, CTarnAudioPlug* plug);
    int UpdateMIDIConnectPoint(std::uint32_t side, CTarnMIDIPlug* plug);
    int UpdateWClkConnectPoint(std::uint32_t side, CTarnWClkPlug* plug);
    int AudioConnect(CTarnAudioPlug* out, CTarnAudioPlug* in);
    int MIDIConnect(CTarnMIDIPlug* out, CTarnMIDIPlug* in);
    // The slave takes the master's rate and the plugs its model has at that rate; 1 when it cannot.
    int WClkConnect(CTarnWClkPlug* out, CTarnWClkPlug* in);
    int AudioDisconnect(CTarnAudioPlug* out, CTarnAudioPlug* in, bool bothSides, bool notify);
    int MIDIDisconnect(CTarnMIDIPlug* out, CTarnMIDIPlug* in, bool bothSides, bool notify);
    int WClkDisconnect(CTarnWClkPlug* out, CTarnWClkPlug* in, bool bothSides);
    int AudioDisconnectAll(CTarnAudioNode* node, bool, bool, bool outputsToo);
    int MIDIDisconnectAll(CTarnMIDINode* node, bool, bool outputsToo);
    int WClkDisconnectAll(CTarnAudioNode* node, bool outputsToo);
    int AudioDisconnectAll2(CTarnAudioNode* node);
    int MIDIDisconnectAll2(CTarnMIDINode* node);
    int WClkDisconnectAll2(CTarnAudioNode* node);
    void DisconnectAllNodes(bool a, bool outputsToo, int);
    void DisconnectAllNodes2();
    // Re-makes the connections the inputs record, on buses with the computer's node; the failure bits, each
    // reported once at the end.
    std::uint32_t ConnectAllNodes(int, bool followReplaced, bool passRate);

    // The device and plug tables applied to nodes.
    // A new offline node on the first bus of every interface; 1.
    int NodeAddition(SNodeAdditionParam* param);
    static int ProcAudioInPlug(SNodeAdditionParam*, CTarnAudioPlug* plug, int index, CFDictionaryRef plugTable);
    static int ProcAudioOutPlug(SNodeAdditionParam*, CTarnAudioPlug* plug, int index, CFDictionaryRef plugTable);
    static int ProcMIDIInPlug(SNodeAdditionParam*, CTarnMIDIPlug* plug, int index, CFDictionaryRef plugTable);
    static int ProcMIDIOutPlug(SNodeAdditionParam*, CTarnMIDIPlug* plug, int index, CFDictionaryRef plugTable);
    // What the node's model entry gives, with what the device itself says over it; the computer's node answers
    // the plugs it holds (kTarnComputerAudio and the others), at every rate.
    static void GetPropatylistDeviceData(const CTarnNodeList* node, SNodePropatyListParam* out);
    // The node takes its model entry's sub-model name, rate masks, category (new nodes) and plug counts; a device
    // on the network that tells its rates and plugs (STarnDeviceSays) takes its own, and the rate it runs at is
    // among its rates.
    void SetPropatylistDeviceData(CTarnNodeList* node, bool rebuildPlugs, bool setIcon);
    // The plugs a device on the network has at a rate, as it tells them: at the rate it runs at, and at any rate at
    // which its model's table lists the same audio plugs (no other plug layout); nothing otherwise, and for the
    // computer's own node.
    static std::optional<STarnPlugCounts> OwnPlugsAt(const CTarnNodeList* node, std::uint32_t rate);

    // Filling the model from the live devices.
    // Every node of the first interface: live data, its model entry, and plug names numbered per model.
    void SetPropatylistData(bool fromDevices, bool renamePlugs);
    static void SetRealDataFromEnabler(CTarnNodeList* node);
    static void SetRealDataZK16TarnMode(CTarnInterfaceList* interfaceList);
    static void SetZK16TarnMode(CTarnNodeList* node);
    int SetNumberOfPlug(bool input, CTarnAudioNode* node, std::uint32_t count);
    // Reads the model's state after it was read in and numbers the word-clock masters.
    void DetectAllNode(std::uint32_t interfaces, CTarnInterfaceList* array, int progressSteps);
    static bool chkModeOfZK16(const CTarnNodeList* node, const char* model);
    // Lower-cases a UUID text in its 256-byte buffer and puts it in braces.
    static void ConvertUUIDAttachBraces(char* text);
    // The panel area of a node category.
    static std::uint32_t AreaOfCategory(std::uint32_t category);
    // Rebuilds both plug arrays of a side's node at their counts; with apply, the side first gets count plugs.
    // 1 when the plug table is missing.
    int GetAudioPlugInfo(CTarnAudioNode* node, std::uint64_t guid, int, bool input, std::uint32_t count,
                         unsigned char apply);
    int GetMIDIPlugInfo(CTarnMIDINode* node, std::uint64_t guid, int, bool input, std::uint32_t count);
    // Rebuilds one side's word-clock plugs at count, the plugs below the old count keeping their identity and
    // connections.
    static int GetWClkPlugInfo(CTarnAudioNode* node, std::uint64_t guid, int, bool input, std::uint32_t count);

    // Replacing a node by another.
    // dst takes src's rate (0, or 1 when it cannot run at it) and output channels.
    int ResetupAudioNode(CTarnAudioNode* src, CTarnAudioNode* dst);
    static int ResetupMIDINode(CTarnMIDINode* src, CTarnMIDINode* dst);
    // Plug k of to takes the nickname of plug k of from, for the plugs both have.
    static void CopyNicknameAudioPlug(const CTarnAudioNode* from, CTarnAudioNode* to);
    static void CopyNicknameMIDIPlug(const CTarnMIDINode* from, CTarnMIDINode* to);
    int ReplaceNode(CTarnNodeList* old, CTarnNodeList* replacement);
    // Makes again the connections of every replacement node of the node list's bus.
    void ReplaceNodeConnection(CTarnNodeList* nodeList, int);
    // Merges a read-back interface into the document's: by GUID, then model (templates); with keep the document's
    // nodes keep their own and take the live plugs with the user's nicknames; unmatched nodes are appended.
    int ReplaceNodeInfo(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int);
    // The same for Update, appending nothing.
    int ReplaceNodeInfo2(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int);
    // After Apply: by GUID text, then model; no re-setup.
    int ReplaceNodeInfo3(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int);
    // The connections' Update: by GUID, then position among templates.
    int ReplaceConnectInfo(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int);
    // Appends to the document's buses, without connections, every device of the read-back tree whose GUID no
    // document node has (the computer aside), so that a document opened from a file reaches every device on the
    // bus; the node lists appended, in order.
    std::vector<const CTarnNodeList*> AppendDevicesNotIn(CTarnInterfaceList* src, CTarnInterfaceList* dst);

    // Word clock and sample rate.
    int SetWordClockMaster(CTarnAudioNode* node, bool master, unsigned long rate);
    int SetSampleRate(bool slave, CTarnAudioNode* node, unsigned long rate, int = 0, bool = false);
    // Whether the node's model runs at the rate as a slave (following a master's word clock) or as a master.
    static bool RunsAtRate(const CTarnAudioNode& node, std::uint32_t rate, bool slave);
    // The computer's node is master only while no other node of the bus is: see TarnAppMgrWordClock.cpp.
    static void SettleComputerClock(CTarnBusList& bus);
    // The roles the devices have on the network become the model's, on a tree read back from the network only: the
    // word-clock cables give them, and without cables the first device that says it is master (SetPropatylistData
    // reads it) at the computer's rate is the one master, else the computer. A device the device tables do not
    // list gets the rate the network runs it at as its master and slave rate.
    void TakeReportedClockRoles();
    // The roles of a tree read from a file: those its word-clock cables give, no other (see
    // TarnAppMgrWordClock.cpp).
    void TakeFileClockRoles();
    // Masters numbered from 1 in scan order, each slave with the number of the master its input names, a slave no
    // master feeds with none: what the boxes show once the model's clock cables change wholesale.
    void NumberWordClockMasters();
    // 1 when every node carrying audio has a word clock; else shows message 84 and answers 0.
    int CheckBeforeBeingReflected(unsigned char);

    // Lookups in the live model.
    CTarnAudioNode* SearchAudioNode(std::uint64_t guid) const;
    CTarnMIDINode* SearchMIDINode(std::uint64_t guid) const;
    CTarnBaseNode* SearchNode(std::uint64_t guid, CTarnInterfaceList** interfaceOut, CTarnBusList** busOut,
                              CTarnNodeList** nodeOut) const;
    // Lookups in one bus, along the whole chain.
    static CTarnAudioNode* SearchAudioNode(const CTarnBusList* bus, std::uint64_t guid);
    static CTarnMIDINode* SearchMIDINode(const CTarnBusList* bus, std::uint64_t guid);
    static CTarnAudioNode* SearchReplacedAudioNode(const CTarnBusList* bus, std::uint64_t guid);
    static CTarnMIDINode* SearchReplacedMIDINode(const CTarnBusList* bus, std::uint64_t guid);
    static CTarnAudioPlug* SearchConnectAudioPlug(bool input, const tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static CTarnMIDIPlug* SearchConnectMIDIPlug(bool input, const tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static CTarnWClkPlug* SearchConnectWClkPlug(bool input, const tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static CTarnAudioPlug* GetAudioPlug(const CTarnBusList* bus, std::uint64_t guid, std::uint32_t index);
    static CTarnMIDIPlug* GetMIDIPlug(const CTarnBusList* bus, std::uint64_t guid, std::uint32_t index);
    static CTarnWClkPlug* GetWClkPlug(const CTarnBusList* bus, std::uint64_t guid, std::uint32_t index);

    // Classification.
    static int IsLocalDevice(const CTarnBaseNode* node);
    static bool IsStreamDriver(std::uint64_t guid);
    static bool CheckDeviceIsConnected(const CTarnNodeList* nodeList);
    static bool chkKindKSV(const CTarnNodeList* nodeList, const char* text);
    static int IsWordClockMaster(CTarnAudioNode* node, std::uint32_t* master);

    // Connection records: model form (GUID, plug ID) and file form (transporter and plug UUIDs).
    void SetConnectPlugUUIDData();
    void SetConnectPlugData();
    static void SetConnectAudioPlugUUIDData(CTarnBusList* bus);
    static void SetConnectMIDIPlugUUIDData(CTarnBusList* bus);
    static void SetConnectWClkPlugUUIDData(CTarnBusList* bus);
    static void SetConnectAudioPlugData(CTarnBusList* bus);
    static void SetConnectMIDIPlugData(CTarnBusList* bus);
    static void SetConnectWClkPlugData(CTarnBusList* bus);
    static void SyncAudioPlugUUIDData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static void SyncMIDIPlugUUIDData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static void SyncWClkPlugUUIDData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static void SyncAudioPlugData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static void SyncMIDIPlugData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus);
    static void SyncWClkPlugData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus);

    // Default plug names, and for number > 0 a numbered module name.
    static void SetOriginalPlugName(CTarnNodeList* nodeList, std::uint32_t number);
    // The name a device's number (0 for the first of its model) is put after: its module name, without a number
    // that an earlier numbering put after its model's name (the sub-module name) or, for a name the tables do not
    // know, the number it gets now.
    static std::string NumberedNameBase(const char* moduleName, const char* subModuleName, std::uint32_t number);

    // Codes.
    std::uint32_t GetAudioTypeCode() const { return m_audioKind; }
    std::uint32_t GetMIDITypeCode() const { return m_midiKind; }
    std::uint32_t GetVoidTypeCode() const { return m_voidKind; }
    std::uint32_t GetWClkTypeCode() const { return m_wclkKind; }
    std::uint32_t GetIEC60958DataCode() const { return m_iecCode; }
    std::uint32_t GetRawAudioDataCode() const { return m_rawAudioCode; }
    std::uint32_t GetMIDIDataCode() const { return m_midiCode; }
    static std::uint32_t GetFsBit(std::uint32_t rate);

    // Operations kept for the shape of the class; they only answer.
    void Update(int) {}
    int CheckBeforeBeingReflectedMulti(unsigned char) { return 1; }
    int GetIsochronousInfo(CTarnNodeList* nodeList, int direction, int);
    void GetIsochCHAll();
    int GetSYTSyncChannel() { return 0; }
    int SetSYTSyncChannel() { return 0; }
    int GetIsochChannel() { return 0; }
    int SetIsochChannel() { return 0; }
    int GetNumberOfDevice() { return 0; }
    int GetNumberOfBuses() { return 0; }
    int GetOutputSpeed() { return 0; }
    int SetOutputSpeed() { return 0; }
    int GetMaxSpeed() { return 0; }
    int SetNumOfAudioSeq() { return 0; }
    int GetSFCList() { return 0; }
    int StartTransporter() { return 0; }
    int StopTransporter() { return 0; }
    int GetDeviceLocation() { return 0; }  // 0: located, which the connection saver relies on
    int CallDriverSetup() { return 0; }
    int DisconnectDanglingPlugAll() { return 0; }  // 0: success for the disconnect operations
    int DisconnectDanglingPlug() { return 1; }
    void ReopenObject() {}
    void CallPlugInControlPanel() {}
    int GetAudioConnectionPoint(CTarnAudioNode* node);
    int GetMIDIConnectionPoint(CTarnMIDINode* node);
    int GetWClkConnectionPoint(CTarnAudioNode* node);

    // Plain fields.
    void SetProgressPtr(CProgressCtrl* progress) { *m_progress = progress; }
    CProgressCtrl* GetProgressPtr() const { return *m_progress; }
    void SetMainViewWnd(void* window) { m_mainView = window; }
    void* GetMainViewWnd() const { return m_mainView; }
    std::uint32_t GetIdentifyNode() const { return m_identifyNode; }
    std::uint32_t GetBusSpeed() const { return m_busSpeed; }
    void SetBusSpeed(std::uint32_t speed) { m_busSpeed = speed; }
    // The template GUID counter: offline nodes take the template GUID minus it; the document's reader sets it.
    void SetAddedNodeCount(std::uint64_t n) { m_addedNodes = n; }
    std::uint64_t GetAddedNodeCount() const { return m_addedNodes; }
    // The first-synchronisation flag: plugs get their default names only while it is set; the document clears
    // it around sheet saves.
    void SetPlugRenaming(bool on) { m_plugRenaming = on; }
    bool IsPlugRenaming() const { return m_plugRenaming; }
    long GetErrorCountdown() const { return m_errCountdown; }
    void SetErrorCountdown(long ms) { m_errCountdown = ms; }

private:
    enum class MergeKind { Info, Info2, Connections };
    int Merge(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, MergeKind kind);
    void ExchangeNicknamesAndPlugs(CTarnNodeList& s, CTarnNodeList& d);
    // A device's audio and MIDI plugs rebuilt at counts, with one word-clock plug each way. The audio counts are
    // set only with setAudioCounts; otherwise the audio plugs are rebuilt at the counts they have.
    void RebuildPlugsAt(CTarnAudioNode* audio, CTarnMIDINode* midi, const STarnPlugCounts& counts, bool setAudioCounts);
    // The computer's plugs rebuilt at what its node holds (kTarnComputerAudio and the others): its fixed counts,
    // and every plug it holds past them where it keeps them; plugs past what it can hold lose their connections.
    void RebuildComputerPlugs(CTarnNodeList& computer);
    // Notes that the node list known by one GUID now has another.
    void NoteGuidTaken(std::uint64_t from, std::uint64_t to);

    std::uint32_t m_errState = 0;
    long m_errCountdown = 0;
    std::uint32_t m_errInterface = 0;
    std::uint32_t m_errBus = 0;
    std::uint32_t m_errNodePos = 0;
    CTarnNodeList* m_errNode = nullptr;
    bool m_errFlag = true;
    long m_audioSlot = -1;
    long m_pcSlot = -1;
    std::uint32_t m_identifyNode = 0;
    CTarnClkMasMgr* m_requests = nullptr;
    std::uint32_t m_midiCode = 128;
    std::uint32_t m_rawAudioCode = 64;
    std::uint32_t m_iecCode = 0;
    TarnOwnedArray<CTarnInterfaceList> m_interfaces;
    std::uint32_t m_interfaceCount = 1;
    std::uint32_t m_wclkKind = 0;
    std::uint32_t m_midiKind = 0;
    std::uint32_t m_audioKind = 0;
    std::uint32_t m_voidKind = 0;
    std::uint32_t m_busSpeed = 400;
    void* m_mainView = nullptr;
    CProgressCtrl** m_progress;
    std::uint64_t m_addedNodes = 0;
    bool m_plugRenaming = true;
    // The LEDs this manager's document switched on, by device GUID. Each manager keeps its own: a new document
    // is made before the old one goes, and the old one must still switch off what it lit.
    std::map<std::uint64_t, IdentifyProfile> m_idMap;
    // The GUIDs document nodes gave up for a live device's, old to new.
    std::map<std::uint64_t, std::uint64_t> m_guidsTaken;
};
