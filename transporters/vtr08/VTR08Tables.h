// The VTR08 transporter's fixed facts: stream capabilities, delay tables, plug identifiers and defaults.
#pragma once

#include "MacTypes.h"

namespace vtr08 {

inline constexpr UInt32 k_aSFCAvailable[] = {44100, 48000};
inline constexpr UInt32 k_aSeqTypeAvailable[] = {0, 1};
inline constexpr UInt32 k_aSeqDataTypeAvailable[] = {0, 64};

// Playback and host delays per model and rate, indexed by (model - 1) * 2 + (0 for 44100, 1 for 48000). No
// VTR08 model has been measured yet: every entry is absent, and the phase adjustments answer -4.
inline constexpr UInt32 kAbsentDelay = 0xFFFFFFFF;
inline constexpr UInt32 ka_dtPlay[10] = {kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay,
                                         kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay};
inline constexpr UInt32 ka_dtHost[10] = {kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay,
                                         kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay, kAbsentDelay};
// The correction every phase adjustment adds, in cycle-offset ticks.
inline constexpr UInt32 k_dtCorrect = 117;

// Stable plug identifiers: saved configurations name plugs by them, so they never change.
struct PlugIdRow {
    UInt32 key;
    const char* uuid;
};
inline constexpr PlugIdRow kInputAudioPlugIds[] = {
    {1, "{2dcdd679-dbf3-4eb0-90ed-3fe6e520825b}"}, {2, "{c1e97b01-d35b-4629-93d4-1e264a0b563e}"},
    {3, "{2d4c3dba-b09b-4ada-94b1-04b91d9d8c62}"}, {4, "{f5c17c2a-5e04-49a0-b449-8ff7f93dc8fc}"},
    {5, "{1527b0d9-0718-4c3c-a2c2-c056aefdd20c}"}, {6, "{10112ab0-e922-4a50-9125-ece79a863e5f}"},
    {7, "{fe3dc47c-79c3-468a-a029-8c8fad7bbf37}"}, {8, "{b3e93dec-af43-44b0-b361-35144019e426}"},
};
inline constexpr PlugIdRow kInputMIDIPlugIds[] = {{0, "{f693bf16-6cb7-4540-a56a-e646abf0f025}"}};
inline constexpr PlugIdRow kOutputAudioPlugIds[] = {
    {0, "{7839172b-e0f2-405a-bd59-63d6bacdf45f}"}, {1, "{d5281ac3-4d77-4df4-96b2-bc1340832094}"},
    {2, "{31b21b93-df77-4382-a387-3a7dda878890}"}, {3, "{44beaa99-760f-49a5-b55c-d5bb43432b26}"},
    {4, "{26a32978-477b-414b-8a64-6ea26799c524}"}, {5, "{75bf7ba9-b133-432f-a8de-c690495b0ad5}"},
    {6, "{8f17e8f1-08fb-4dcc-ba73-b62b9cf91562}"}, {7, "{6af6f643-84a2-435d-b3ad-c2d8b9fe42f5}"},
};
inline constexpr PlugIdRow kOutputMIDIPlugIds[] = {{0, "{035dec45-58a6-437a-9678-aebb008244c7}"}};

// The LQ5 options the default image carries.
struct DefaultLQ5Options {
    UInt8 daInFormat;
    UInt32 daInBitSize;
    UInt8 extClockFormat;
    UInt32 extClockBitSize;
    bool extClockEnable;
    UInt8 autoMute;
    SInt16 rxSYTDelayOffset;
    UInt8 pllMCK;
    UInt8 pllVCO;
    bool sytCopy;
    SInt16 receiveDelayOffset;  // every input
};
inline constexpr DefaultLQ5Options kDefaultLQ5Options = {2, 24, 2, 24, true, 1, 0, 3, 0, true, 371};

// The stream setup of the default image.
struct DefaultParam {
    UInt32 transporterMode;
    UInt32 sytSynchChannel;
    UInt32 firstOutputChannel;  // output stream n gets this + n
    UInt32 outputSpeed;
    UInt32 outputTransferDelay;  // cycle offset
    UInt32 sampleRate;
    UInt32 audioDataType;
};
inline constexpr DefaultParam kDefaultParam = {0, 5, 4, 200, 13124, 48000, 64};

}  // namespace vtr08
