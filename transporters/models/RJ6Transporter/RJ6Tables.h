// Facts of the RJ6 device: its stream layout, its four rates and their channel counts, its default records and
// the fixed identifiers of its plugs. The bits of its output port are the family's (HB7OutputPort.h).
#pragma once

#include "CHB7CustomTransporter.h"
#include "HB7DefaultTables.h"
#include "HB7PlugIds.h"
#include "HB7ModelRates.h"
#include "HB7ModelStreams.h"
#include "MacTypes.h"

namespace rj6 {

// Stream layout: transmit 0 the HB7 (MIDI), transmit 1 the LQ6 (audio); receive 0 the HB7 (one MIDI line),
// receive 1-18 LQ6 0 (in-chip stream s = id - 1, one audio channel each).
constexpr UInt32 kTxStreams = 2;
constexpr UInt32 kHB7RxStreams = 1;
constexpr UInt32 kRxStreamsPerLQ6 = 18;
constexpr UInt32 kRxStreams = kHB7RxStreams + kRxStreamsPerLQ6;
constexpr UInt32 kMIDIPorts = 1;  // subsequences of transmit stream 0's MIDI sequence

using hb7model::kAudio;
using hb7model::kMIDI;

inline constexpr UInt32 aRJ6SFCListOrg[] = {44100, 48000, 88200, 96000};
constexpr UInt32 kSingleRateLimit = 48000;  // above it the device runs at double rate
constexpr bool IsDoubleRate(UInt32 rate) { return rate > kSingleRateLimit; }
constexpr bool IsRJ6Rate(UInt32 rate) { return hb7model::IsModelRate(aRJ6SFCListOrg, rate); }

// The channel maps of both directions walk 'A', then 'S', then 'D'.
inline constexpr char kConnectionOrder[] = "ASD";
constexpr UInt32 kAChannels = 8;
constexpr UInt32 kSChannels = 2;

// Channel limits per rate class: the streams (audio channels of transmit stream 1, LQ6 receive streams that
// carry a channel), then the channel maps.
struct RateLimits : hb7model::RateStreams {
    UInt32 dChannels;  // 'D' channels of each map
};
constexpr RateLimits kSingleRate = {{18, 18}, 8};
constexpr RateLimits kDoubleRate = {{14, 14}, 4};
constexpr const RateLimits& LimitsFor(UInt32 rate) { return IsDoubleRate(rate) ? kDoubleRate : kSingleRate; }

// In-chip receive streams from which the reconfiguration after a rate change sets the count itself.
constexpr UInt32 kFirstReconfiguredRxStream = 16;
// In-chip receive streams that the preparation clears, by the current rate class.
constexpr UInt32 kPreparedRxStreamsSingle = 32;
constexpr UInt32 kPreparedRxStreamsDouble = 16;

// A failed MIDI line ends the preparation: the channel maps keep the old rate's counts.
constexpr hb7model::StreamLayout kStreams = {
    kTxStreams, kHB7RxStreams, kRxStreams, kMIDIPorts, aRJ6SFCListOrg, kSingleRateLimit, kSingleRate, kDoubleRate,
    kPreparedRxStreamsSingle, kPreparedRxStreamsDouble, kFirstReconfiguredRxStream, true};

constexpr UInt32 kNodeType = 4;
constexpr UInt32 kOverheadDefault = 135;
// Transmit delay (ticks of 1/3072 cycle) set on devices whose HAL area predates the current format.
constexpr UInt32 kLegacyTransferDelay = 13124;
constexpr UInt16 kLegacyHALEEPROMVersion = 3;
// Host-side transfer delay in ticks: one at every rate but 96000 Hz, where the device needs none.
constexpr UInt32 kHostDelayTicks = 1;
constexpr UInt32 kRateWithoutHostDelay = 96000;

inline constexpr CHB7CustomTransporter::DefaultParameters kDefaultParamVTR05 = {
    0, 0, 48000, 0x40, 0, 1, 0, 400, 13124, 21, kOverheadDefault, 0, 0xFFFFFFFF, 0xFFFFFFFF, {}};
using hb7::kDefaultHB7OptionsVTR05;  // the family's, as every board with LQ6 chips
// As the QD4's, with the external word-clock input not normalised.
inline constexpr hb7::DefaultLQ6Options kDefaultLQ6Options = {true, true, 0, 1, false, false, 0, false, false, 24,
                                                             false, false, 24, true, 0, 0, 0, 0, 140};
inline constexpr CHB7CustomTransporter::DefaultCustomParams kDefaultPADMICustomParams = {false, false};

// Fixed plug identifiers; configurations store them, so they never change.
using hb7::PlugIdRow;
inline constexpr PlugIdRow kInputAudioPlugIds[] = {
    {1, "{092b4fab-399d-442c-afa8-f4d1d6ebb6e8}"},  {2, "{87c1198a-a71a-461b-b887-dd94e1925ced}"},
    {3, "{7ae972e0-492f-425a-a029-24d4ce3ca2df}"},  {4, "{2343cf46-ead6-4de0-b32a-1d1c1c7c60fa}"},
    {5, "{20becb40-c697-4b4b-ad32-5e683a477e29}"},  {6, "{7d75b6b6-18a5-4161-9da3-3bb7c8c5de40}"},
    {7, "{dbcb912a-8fbb-430e-9119-e62470584c08}"},  {8, "{4cccfddb-3023-493d-88df-9330f520bf4f}"},
    {9, "{5554d362-b5ce-4553-a1fe-1108407cf5f0}"},  {10, "{aa71cb5d-7c62-441a-9bc6-11520b5f7cd8}"},
    {11, "{8346ec0a-6fcc-448e-83a5-7f030be9a4b2}"}, {12, "{34ebc6d4-cb4b-43be-81f7-361b64eafa59}"},
    {13, "{d383e390-29f9-430b-851a-a808ddd55e99}"}, {14, "{f4d64124-822e-4886-bc79-040d1b6d363c}"},
    {15, "{e7b38c13-a860-4420-bbaf-46212aadcd12}"}, {16, "{a49dcced-4328-4629-98bc-b3a69bb953eb}"},
    {17, "{497f7f5d-cf8a-4cb4-82f3-d5f9b8b2b379}"}, {18, "{6e3876ea-00c4-40f3-91f5-dec1ae59975f}"},
};
inline constexpr PlugIdRow kInputMIDIPlugIds[] = {
    {0, "{ca604c7f-8756-464c-94f8-76bcd6f337a7}"},
};
inline constexpr PlugIdRow kOutputAudioPlugIds[] = {
    {0, "{25670208-a5e1-4a89-b8b1-410bd321b995}"},  {1, "{a8378cd4-f7e2-43b7-9692-48100a8ae4eb}"},
    {2, "{2f7f644d-3e78-4fa6-8192-c390cd21de19}"},  {3, "{81613eca-02ff-4b3e-9996-b32d12e5e043}"},
    {4, "{dbbfcc10-4d6b-499d-8766-4e5998fa699d}"},  {5, "{406116b1-3df2-4254-b9f2-8ab8b051db35}"},
    {6, "{329ca42f-52b8-423b-ac5c-65a353740fd2}"},  {7, "{5257d830-b31f-40b2-85b3-780e2658786c}"},
    {8, "{cefd9abc-285d-4bf4-8344-faf879f7c24f}"},  {9, "{9d007b93-319b-450a-b962-662e95ddd6ba}"},
    {10, "{003469ed-8625-46fa-9e54-0d7e08edd813}"}, {11, "{3e87f2c2-f294-4680-8b38-fad83993583a}"},
    {12, "{47095510-6703-4f56-9444-e8db07e80f15}"}, {13, "{cced067d-7429-48dc-9b29-e3f6e20a47c1}"},
    {14, "{1b969ceb-e8c3-4346-af3e-32e92f0e63d3}"}, {15, "{5c818270-e8b0-4149-81e3-aaa62aa7d6ea}"},
    {16, "{3d746466-07e3-44c5-bc7a-1a92ed9543e0}"}, {17, "{42f9447e-c817-4407-b797-f0e2d1236cf8}"},
};
inline constexpr PlugIdRow kOutputMIDIPlugIds[] = {
    {0, "{95def80e-8cd0-455f-8281-4a0a51b643de}"},
};
inline constexpr hb7::PlugIdTables kPlugIds = {kInputAudioPlugIds, kInputMIDIPlugIds, kOutputAudioPlugIds,
                                                    kOutputMIDIPlugIds};

}  // namespace rj6
