// Default data of a new word-clock plug: its names, fresh UUIDs (a plug that stands for one already made keeps
// its own), the word-clock data type and the stream it goes with; a node's word-clock plugs rebuilt.
#include "TarnAppMgr.h"
#include "TarnNodePlugCounts.h"

namespace {

// The word-clock data type, also its only capability.
constexpr std::uint32_t kWordClockDataType = 4096;
// The stream ID every new word-clock input is given.
constexpr std::uint32_t kClockInStreamID = 1;

// Writes text into the plug's buffer when it has one, else into a new one it adopts.
template <typename Get, typename Set>
void WriteText(CTarnWClkPlug& plug, Get get, Set set, const char* text) {
    if (char* buffer = (plug.*get)()) TarnFormatText(buffer, kTarnTextSize, "%s", text);
    else (plug.*set)(DupXMLstr(text));
}

void FillClockPlug(CTarnWClkPlug& plug, int index, bool input) {
    WriteText(plug, &CTarnWClkPlug::GetPlugType, &CTarnWClkPlug::SetPlugType, "clock");
    WriteText(plug, &CTarnWClkPlug::GetPlugDirection, &CTarnWClkPlug::SetPlugDirection, input ? "in" : "out");
    if (plug.GetUniqueUUID() == nullptr) plug.SetUniqueUUID(CTarnAppMgr::NewUUIDText());
    char name[kTarnTextSize];
    TarnFormatText(name, sizeof name, input ? "Clock In%d" : "Clock Out%d", index + 1);
    WriteText(plug, &CTarnWClkPlug::GetNickname, &CTarnWClkPlug::SetNickname, name);
    WriteText(plug, &CTarnWClkPlug::GetPlugName, &CTarnWClkPlug::SetPlugName, name);
    plug.SetPlugID(static_cast<std::uint32_t>(index));
    if (plug.GetSubUUID() == nullptr) plug.SetSubUUID(CTarnAppMgr::NewUUIDText());
    if (plug.GetImplementsUUID() == nullptr) plug.SetImplementsUUID(CTarnAppMgr::NewUUIDText());
    if (plug.GetMuxPlugUUID() == nullptr) plug.SetMuxPlugUUID(CTarnAppMgr::NewUUIDText());
    WriteText(plug, &CTarnWClkPlug::GetDataTypeCapabilities, &CTarnWClkPlug::SetDataTypeCapabilities, "4096");
    plug.SetSubSequence(0);
    plug.SetDataType(kWordClockDataType);
    plug.SetSequence(0);
    plug.SetConnectionPoint(nullptr);
    plug.SetNumberOfConnection(0);
}

}  // namespace

int CTarnAppMgr::ProcWClkOutPlug(CTarnWClkPlug* plug, int index, CFDictionaryRef) {
    if (plug == nullptr) return 1;
    FillClockPlug(*plug, index, false);
    // The clock goes out with the device's first audio output stream.
    const CTarnWClkNode* clock = plug->GetOwner();
    const CTarnAudioNode* audio = clock != nullptr ? clock->GetOwner() : nullptr;
    if (const CTarnAudioPlug* first = audio != nullptr ? audio->GetAudioOut(0) : nullptr) {
        plug->SetIsochID(first->GetIsochID());
    }
    return 1;
}

int CTarnAppMgr::ProcWClkInPlug(CTarnWClkPlug* plug, int index, CFDictionaryRef) {
    if (plug == nullptr) return 1;
    FillClockPlug(*plug, index, true);
    plug->SetIsochID(kClockInStreamID);
    return 1;
}

void CTarnAppMgr::RebuildClockPlugs(CTarnAudioNode* audio) {
    if (audio == nullptr) return;
    const CTarnNodeList* device = audio->GetOwner();
    const bool computer = device != nullptr && device->GetElementType() == kComputerElement;
    const CTarnWClkNode& clock = *audio->GetWClkNode();
    const std::uint32_t own = kTarnNodePlugs.wordClock;
    GetWClkPlugInfo(audio, 0, 0, true, computer ? kTarnComputerClock.in.Count(clock.GetInPlugNum()) : own);
    GetWClkPlugInfo(audio, 0, 0, false, computer ? kTarnComputerClock.out.Count(clock.GetOutPlugNum()) : own);
}
