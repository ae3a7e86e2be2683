// The commands the patchbay's views post to the main window, the jobs the model and the document post, and the
// records they carry. A record lives on the poster's stack for the duration of the call; the window never keeps
// one. Pointers in records are model objects the record does not own; the records never leave the process, so
// their pointer fields are pointer-sized.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PPTypes.h"
#include "TarnValueTypes.h"

class CConnection;
class CTarnAudioNode;
class CTarnBaseNode;
class CTarnBasePlug;
class CTarnWClkPlug;

// Edits of the network.
inline constexpr CommandT cmd_RoutaConnect = FOUR_CHAR_CODE("ConP");
inline constexpr CommandT cmd_RoutaDisconnect = FOUR_CHAR_CODE("DCon");
inline constexpr CommandT cmd_RoutaRemoveNode = FOUR_CHAR_CODE("RmvN");
inline constexpr CommandT cmd_RoutaReplaceNode = FOUR_CHAR_CODE("RplN");
inline constexpr CommandT cmd_RoutaMoveNode = FOUR_CHAR_CODE("MovN");
inline constexpr CommandT cmd_RoutaIdentifyNode = FOUR_CHAR_CODE("IdNd");
inline constexpr CommandT cmd_RoutaNodeError = FOUR_CHAR_CODE("DENd");
inline constexpr CommandT cmd_RoutaSetWordClockMaster = FOUR_CHAR_CODE("StWC");
inline constexpr CommandT cmd_RoutaWCConnect = FOUR_CHAR_CODE("SwcC");
inline constexpr CommandT cmd_RoutaWCDisconnect = FOUR_CHAR_CODE("wcDC");
inline constexpr CommandT cmd_RoutaSetOneMaster = FOUR_CHAR_CODE("SoMt");
// Attribute dialogs: the record is the node or the plug itself.
inline constexpr CommandT cmd_RoutaAudioAttributes = FOUR_CHAR_CODE("AAtr");
inline constexpr CommandT cmd_RoutaMIDIAttributes = FOUR_CHAR_CODE("MAtr");
inline constexpr CommandT cmd_RoutaAudioOutputPlug = FOUR_CHAR_CODE("sAoD");
inline constexpr CommandT cmd_RoutaMIDIOutputPlug = FOUR_CHAR_CODE("sMoD");
inline constexpr CommandT cmd_RoutaAudioInputPlug = FOUR_CHAR_CODE("sAiD");
inline constexpr CommandT cmd_RoutaMIDIInputPlug = FOUR_CHAR_CODE("sMiD");
// Menu commands and the connected-plug list.
inline constexpr CommandT cmd_RoutaRefreshPlugList = FOUR_CHAR_CODE("upCL");
inline constexpr CommandT cmd_RoutaShowPlugList = FOUR_CHAR_CODE("SLst");
inline constexpr CommandT cmd_RoutaAddNode = FOUR_CHAR_CODE("Adnd");
inline constexpr CommandT cmd_RoutaReload = FOUR_CHAR_CODE("Rlod");
inline constexpr CommandT cmd_RoutaApply = FOUR_CHAR_CODE("Aply");
inline constexpr CommandT cmd_RoutaShowAudio = FOUR_CHAR_CODE("SAdo");
inline constexpr CommandT cmd_RoutaShowMIDI = FOUR_CHAR_CODE("SMid");
inline constexpr CommandT cmd_RoutaShowWordClock = FOUR_CHAR_CODE("SWcl");
inline constexpr CommandT cmd_RoutaResourceInfo = FOUR_CHAR_CODE("RInf");

// Numbered commands of the model and the document.
inline constexpr CommandT cmd_RoutaNewNodeDetected = 10200;
inline constexpr CommandT cmd_RoutaNodeDisabled = 10201;
inline constexpr CommandT cmd_RoutaShowProgress = 10202;  // record: pointer to a u32 step count
inline constexpr CommandT cmd_RoutaProgressPos = 10203;   // record: pointer to a u32 position
inline constexpr CommandT cmd_RoutaHideProgress = 10204;
inline constexpr CommandT cmd_RoutaJob = 10205;  // record: SRoutaJob
inline constexpr CommandT cmd_RoutaSaveWindowSize = 10206;

// Messages the window hears.
inline constexpr MessageT msg_RoutaOpen = 3;
inline constexpr MessageT msg_RoutaPlugListClosing = FOUR_CHAR_CODE("Cpld");
inline constexpr MessageT msg_RoutaSelectNode = FOUR_CHAR_CODE("slNd");

// The jobs of command 10205, by their code.
enum ERoutaJob : std::uint32_t {
    kJobConnection = 0,
    kJobDisconnect = 1,
    kJobSetWClk = 2,
    kJobReload = 3,
    kJobUpdateObjects = 4,
    kJobSetWClkForceUpdate = 5,
    kJobConnectionWClk = 6,
    kJobRefreshError = 7,
    kJobApplyObjects = 8,
    kJobSyncObjects = 9,
    kJobNewObjects = 10,
    kJobNothing = 11,
    kJobAutoLoadObjects = 12,
};

struct SRoutaJob {
    std::uint32_t code = 0;
    std::uint32_t unused = 0;  // posters set 0; the window does not read it
};

// 'slNd' from a node view: the node and whether the sending view is visible.
struct SSelectNodeMessage {
    std::uint64_t guid = 0;
    std::uint8_t visible = 0;
};

struct SConnectParams {
    std::vector<CTarnBasePlug*> inputs;
    std::vector<CTarnBasePlug*> outputs;  // pair i joins output i to input i
};

// By plugs (byPlugs non-zero) one connection by its two plugs; otherwise pairs of a cable: pair index 0 removes
// every pair, n the n-th.
struct SDisconnectParams {
    std::uint32_t byPlugs = 0;
    std::uintptr_t outputOrPair = 0;  // CTarnBasePlug* or the pair index
    std::uintptr_t inputOrCable = 0;  // CTarnBasePlug* or CConnection*
};

struct SMoveNodeParam {
    CTarnBaseNode* node = nullptr;
    std::uint8_t area = 0;  // ENodeAreaType: 0 left, 1 top, 2 bottom, 3 right strip
    std::uint32_t slot = 0;
};

// The replacement (dropped onto the other, unconnected, same model) takes the replaced node's place, setup and
// connections.
struct SReplaceNodeParam {
    CTarnBaseNode* replacement = nullptr;
    CTarnBaseNode* replaced = nullptr;
};

struct SDisposeNodeParam {
    CTarnBaseNode* node = nullptr;
};

struct SIdentifyNodeParam {
    CTarnBaseNode* node = nullptr;
    std::uint8_t on = 0;
};

struct SSetWordClockMasterParam {
    CTarnBaseNode* node = nullptr;        // the audio node or its word-clock adapter
    std::uint8_t master = 0;              // 1 master, 0 slave
    CTarnAudioNode* reference = nullptr;  // whose word-clock number a new slave takes; unread for a master
};

struct SWCConnectionParam {
    CTarnAudioNode* master = nullptr;
    std::vector<CTarnAudioNode*> slaves;
};

struct SSetOneMasterParam {
    CTarnAudioNode* master = nullptr;
    std::vector<CTarnAudioNode*> others;
};

struct SWCDisconnectParam {
    CTarnWClkPlug* input = nullptr;
    CTarnWClkPlug* output = nullptr;
};

struct SChangePlugAttrParam {
    CTarnBasePlug* plug = nullptr;
    std::string nickname;
};

struct SChangeNodeAttrParam {
    CTarnBaseNode* node = nullptr;
    std::string nickname;
    std::uint32_t icon = 0;
    COLORREF colour;
    std::uint32_t sampleRate = 0;
    std::uint32_t inputPlugs = 0;
    std::uint32_t outputPlugs = 0;
    // One entry per input plug, then one per output plug.
    std::vector<SChangePlugAttrParam> plugs;
};

// The node-addition record (SNodeAdditionParam) is the model manager's own (TarnAppMgr.h).
