// Facts of the QD4 device: its stream layout, its four rates and their channel limits, the bits of its output
// port and its model-dependent switch, its default records and the fixed identifiers of its plugs.
#pragma once

#include <cstddef>

#include "CHB7CustomTransporter.h"
#include "HB7DefaultTables.h"
#include "HB7ModelOutputPort.h"
#include "HB7PlugIds.h"
#include "HB7ModelRates.h"
#include "HB7ModelStreams.h"
#include "MacErrors.h"
#include "MacTypes.h"

namespace qd4 {

// Stream layout: transmit 0 the HB7 (MIDI), transmit 1 the LQ6 (audio); receive 0-4 the HB7 (one MIDI line
// each), receive 5-22 LQ6 0 (in-chip stream s = id - 5, one audio channel each).
constexpr UInt32 kTxStreams = 2;
constexpr UInt32 kHB7RxStreams = 5;
constexpr UInt32 kRxStreamsPerLQ6 = 18;
constexpr UInt32 kRxStreams = kHB7RxStreams + kRxStreamsPerLQ6;
constexpr UInt32 kMIDIPorts = 5;  // subsequences of transmit stream 0's MIDI sequence

using hb7model::kAudio;
using hb7model::kMIDI;

constexpr UInt32 kRates[] = {44100, 48000, 88200, 96000};
constexpr UInt32 kSingleRateLimit = 48000;  // above it the device runs at double rate
constexpr bool IsDoubleRate(UInt32 rate) { return rate > kSingleRateLimit; }
constexpr bool IsQD4Rate(UInt32 rate) { return hb7model::IsModelRate(kRates, rate); }

// Channel limits per rate class: the streams (audio channels of transmit stream 1, LQ6 receive streams that
// carry a channel), then the channel maps.
struct RateLimits : hb7model::RateStreams {
    UInt32 rxAudio;      // 'A' channels of the input map
    UInt32 txMapAudio;   // 'A' channels of the output map
};
constexpr RateLimits kSingleRate = {{24, 18}, 16, 24};
constexpr RateLimits kDoubleRate = {{16, 10}, 8, 16};
constexpr const RateLimits& LimitsFor(UInt32 rate) { return IsDoubleRate(rate) ? kDoubleRate : kSingleRate; }
constexpr UInt32 kMonitorInputs = 2;  // 'M' channels of the input map at every rate

// The byte of the core output port.
using hb7::kPortFastDetect;
using hb7::kPortMaster;
using hb7::kPortNotMaster;
using hb7::kPortSlave;
constexpr UInt32 kPortSwapAttempts = 5;
// The device refuses lock transactions: the port is then written by a byte read-modify-write.
constexpr OSStatus kLockRefused = kIOFireWireTypeError;
using hb7model::kWordClockMasterDelayMs;

// The model-dependent switch byte in the Tarn space; bit 0 enables the MWC_S polling.
constexpr UInt64 kModelDependSwitchOffset = 0x132;
constexpr UInt8 kSwitchPollingEnable = 0x01;
constexpr UInt32 kSwitchProbeAttempts = 5;
constexpr UInt32 kSwitchProbeWaitMs = 3;

// In-chip receive streams that the preparation of a rate change clears, by the current rate class, and the
// first one whose count the reconfiguration after it sets.
constexpr UInt32 kPreparedRxStreamsSingle = 32;
constexpr UInt32 kPreparedRxStreamsDouble = 16;
constexpr UInt32 kFirstReconfiguredRxStream = 16;

// A failed MIDI line does not end the preparation: the channel maps always follow the new rate.
constexpr hb7model::StreamLayout kStreams = {
    kTxStreams, kHB7RxStreams, kRxStreams, kMIDIPorts, kRates, kSingleRateLimit, kSingleRate, kDoubleRate,
    kPreparedRxStreamsSingle, kPreparedRxStreamsDouble, kFirstReconfiguredRxStream, false};

constexpr UInt32 kNodeType = 2;
constexpr UInt32 kOverheadDefault = 135;

inline constexpr CHB7CustomTransporter::DefaultParameters kDefaultParamVTR05 = {
    0, 0, 48000, 0x40, 0, 1, 0, 400, 13124, 17, kOverheadDefault, 0, 0xFFFFFFFF, 0xFFFFFFFF, {}};
using hb7::kDefaultHB7OptionsVTR05;  // the family's, as every board with LQ6 chips
inline constexpr hb7::DefaultLQ6Options kDefaultLQ6Options = {true, true, 0, 1, false, false, 0, false, false, 24,
                                                             false, false, 24, true, -1, 0, 0, 0, 140};
inline constexpr CHB7CustomTransporter::DefaultCustomParams kDefaultPADMICustomParams = {false, false};

// Fixed plug identifiers; configurations store them, so they never change.
using hb7::PlugIdRow;
inline constexpr PlugIdRow kInputAudioPlugIds[] = {
    {5, "{1965ad64-f068-4152-8468-f4856126e835}"}, {6, "{d2746811-bcfe-47d0-b934-0a4db102d6ea}"},
    {7, "{9c563e61-8710-467b-bdc4-d1317bb290d1}"}, {8, "{c63734a0-6256-4d43-9f4d-10a0884aa6f3}"},
    {9, "{d11dec74-a65b-44b2-ada5-8a00f5e17bed}"}, {10, "{0be04b13-ee02-4ce6-960a-73dcb6da39ad}"},
    {11, "{f1e00932-bc75-4f8c-9754-49faf04855ef}"}, {12, "{da503507-e9f5-4915-9cc6-79c9b829c294}"},
    {13, "{76de681d-1ad9-44cb-9b39-fbe4f91e94d8}"}, {14, "{d51c0f64-1f1c-4a2d-b534-9a240bed26c3}"},
    {15, "{0ae8f6b9-ab14-40ac-9a71-72ede9518922}"}, {16, "{85d5ad50-1129-4d5a-81bf-0154260d5bbc}"},
    {17, "{6b96fa66-effb-4e8d-acf6-d7b9bf4ac2e9}"}, {18, "{dd225e9c-43c7-4a21-9c7e-634b0c0f2cbf}"},
    {19, "{c1138c05-c75b-4452-bf2c-b8c3df0cabe8}"}, {20, "{f71ac391-607d-4d50-a02c-e55ce7ef1631}"},
    {21, "{88210eb3-50d5-4043-bce3-af7cddf094fb}"},
    // The second monitor input: a fixed identifier of its own, so that no two plugs share the null identifier
    // and a restore cannot pair it with another plug.
    {22, "{4e0c8a7d-2b6f-4a31-9d58-c7e2f04b1a22}"},
};
inline constexpr PlugIdRow kInputMIDIPlugIds[] = {
    {0, "{2fa04abf-a280-4b2b-ac5e-e1f477172e37}"}, {1, "{05c29bcf-07bd-4fa4-90ca-330f6b65f846}"},
    {2, "{3d15e27b-751a-4aa2-b280-48f38df6db61}"}, {3, "{4bb33959-b73e-4260-8f5e-22601d7c1c5d}"},
    {4, "{843fec48-d23a-416d-aef9-4007649a633d}"},
};
inline constexpr PlugIdRow kOutputAudioPlugIds[] = {
    {0, "{8dd5fbf4-51fa-4dc4-b8a1-9332a0db4e27}"}, {1, "{2e21e87a-e4f2-47e0-a167-103f30c316ea}"},
    {2, "{9025aa27-b81d-467a-aeed-37ebd2be7ba9}"}, {3, "{2dbff8c2-7fb0-4280-8101-573b6be5b0f1}"},
    {4, "{4da5f88f-4d91-437c-9062-d84ea0c9d300}"}, {5, "{44a163bd-0418-46f7-8120-a1f7cae0d555}"},
    {6, "{9b5c2349-e636-4e8d-8d12-cc1a9dabb3b3}"}, {7, "{c7d98126-ec0a-439d-91a7-b6f6e1537e67}"},
    {8, "{9a3c208c-5a5e-46a4-b614-9089711c429b}"}, {9, "{1e1189df-86e9-456e-b298-e001adc8b29c}"},
    {10, "{1c7a90aa-6292-4038-b983-b25e71c1daeb}"}, {11, "{3b608f2b-ec0f-42ab-a949-09712dfebfdd}"},
    {12, "{c9f4345c-d31a-4a51-9a8e-f6da86c906b7}"}, {13, "{c4026767-9639-43f7-bec1-9689d7fbe11e}"},
    {14, "{58fc0415-1585-40be-89b5-c02e5c50b5ee}"}, {15, "{972b2167-db25-4070-918c-ec92fb5642de}"},
    {16, "{6d4440de-a338-4211-9485-1f4048a082a6}"}, {17, "{25bdc560-5167-4799-a6c2-8a491136d438}"},
    {18, "{23674a2c-58af-45ed-a05f-f0a4852b34c7}"}, {19, "{ba6085eb-1d32-452d-87c9-8371c79973b8}"},
    {20, "{96acaa76-d87a-45d8-b4ba-c06096949a6a}"}, {21, "{96914f7a-57c4-4a26-91dd-69301d266223}"},
    {22, "{9099cb19-b72a-4e9d-9c80-a7a520772245}"}, {23, "{ce230595-4e00-4d28-a2ec-12b16ced03ae}"},
};
inline constexpr PlugIdRow kOutputMIDIPlugIds[] = {
    {0, "{820d3835-8081-484d-b977-0283bc153587}"}, {1, "{2c6098c1-9645-4de7-962a-c1a6eba6ffaf}"},
    {2, "{98e2822c-abd3-44d9-ba4a-6899cd5182cc}"}, {3, "{9e0f6d5b-6bec-4c50-9640-6c57e38beb11}"},
    {4, "{988395b1-f6ff-4912-bc65-70486c3e79be}"},
};

inline constexpr hb7::PlugIdTables kPlugIds = {kInputAudioPlugIds, kInputMIDIPlugIds, kOutputAudioPlugIds,
                                                    kOutputMIDIPlugIds};

}  // namespace qd4
