// Facts of the WV9 board: its stream layout, the counts it assumes until the host instrument reports its own,
// its rates, the bits of its output port, its default records and the fixed identifiers of its plugs.
#pragma once

#include "CHB7CustomTransporter.h"
#include "HostConfiguration.h"
#include "HB7DefaultTables.h"
#include "HB7PlugIds.h"
#include "MacTypes.h"

namespace wv9 {

// Stream layout: transmit 0 the HB7 (one MIDI sequence, one subsequence per MIDI output), transmit 1 the LQ6
// (one audio sequence per audio output); receive 0 .. MIDI inputs - 1 the HB7 (one MIDI line each), then one
// LQ6 stream per audio input.
constexpr UInt32 kTxStreams = 2;
constexpr UInt32 kTxMIDIStream = 0;
constexpr UInt32 kTxAudioStream = 1;

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

// The channel counts of the host instrument: the board's own counts until the host reports them.
struct HostCounts {
    UInt8 audioIn;   // channels the board receives from the network for the host
    UInt8 audioOut;  // channels the board sends
    UInt8 midiIn;
    UInt8 midiOut;
    bool operator==(const HostCounts&) const = default;
};
// The counts the host configuration starts from (HostConfiguration.h).
constexpr HostCounts kDefaultCounts = {kDefaultNumAudioIn, kDefaultNumAudioOut, kDefaultNumMIDIIn, kDefaultNumMIDIOut};
// The board's fixed maxima, answered whatever the host reports.
constexpr UInt32 kMaxTxAudio = 16;
constexpr UInt32 kMaxRxAudio = 8;
// MIDI ports each way: the lines the MIDI identifiers below cover.
constexpr UInt8 kMaxMIDIPorts = 4;
// What a host may report: up to the board's fixed audio maxima and its MIDI ports each way; fewer, none
// included, are the host's choice. A report beyond them (a count byte with its top bit set among them: that is a
// framing byte, never a count) is not one the board's host can make and is refused whole.
constexpr HostCounts kLargestCounts = {static_cast<UInt8>(kMaxRxAudio), static_cast<UInt8>(kMaxTxAudio),
                                       kMaxMIDIPorts, kMaxMIDIPorts};
constexpr bool FitsTheBoard(const HostCounts& counts) {
    return counts.audioIn <= kLargestCounts.audioIn && counts.audioOut <= kLargestCounts.audioOut &&
           counts.midiIn <= kLargestCounts.midiIn && counts.midiOut <= kLargestCounts.midiOut;
}

// The host's sample-rate mask: bit n stands for kRates[n].
constexpr UInt32 kRates[] = {44100, 48000, 88200, 96000};
constexpr UInt32 kMasterRate = 44100;  // the only rate offered while the board is word-clock master
constexpr bool IsWV9Rate(UInt32 rate) {
    for (UInt32 r : kRates) {
        if (r == rate) return true;
    }
    return false;
}

// Image byte 52, the LQ6 setting record's value for the chip's register 0x64: the WV9 sets its bit 0x20.
constexpr UInt32 kLQ6SettingByte = 52;
constexpr UInt8 kLQ6SettingBit = 0x20;

constexpr UInt32 kNodeType = 3;
constexpr UInt32 kOverheadDefault = 135;
// Transmit delay (ticks of 1/3072 cycle) set on boards whose HAL area predates the current format.
constexpr UInt32 kLegacyTransferDelay = 13124;
constexpr UInt16 kLegacyHALEEPROMVersion = 3;
// GetSFCListByClockType answers this when building its list throws.
constexpr OSStatus kRateListFailed = 4103;

inline constexpr CHB7CustomTransporter::DefaultParameters kDefaultParamVTR05 = {
    0, 0, 48000, 0x40, 0, 1, 0, 400, 13124, 19, kOverheadDefault, 0, 0xFFFFFFFF, 0xFFFFFFFF, {}};
// The family's LQ6 defaults with a receive delay offset of 140 for every receive FIFO.
inline constexpr hb7::DefaultLQ6Options kDefaultLQ6Options = [] {
    hb7::DefaultLQ6Options options = hb7::kDefaultLQ6Options;
    options.receiveDelayOffset = 140;
    return options;
}();
inline constexpr CHB7CustomTransporter::DefaultCustomParams kDefaultPADMICustomParams = {false, false};

// Fixed plug identifiers; configurations store them, so they never change. Input keys are receive stream ids,
// output audio keys sequence numbers, output MIDI keys sequence x 8 + subsequence.
using hb7::PlugIdRow;
inline constexpr PlugIdRow kInputAudioPlugIds[] = {
    // Receive streams 0-4 carry audio when the host has fewer than five MIDI inputs (stream 4 with the default
    // four): each has a fixed identifier of its own, so that no two plugs share the null identifier and a
    // restore cannot pair one with another.
    {0, "{1884b661-34db-40ce-af86-6784557fe4c3}"}, {1, "{ada0a342-9c41-471d-a02b-d3991aed5dae}"},
    {2, "{e7fa4e40-4b39-40dd-8d28-65301032d4aa}"}, {3, "{591de751-03c4-411c-83d2-6200715582bf}"},
    {4, "{c063c214-f501-4ad1-b01c-c6bfb2806ac8}"},
    {5, "{7720ae4e-36a5-43fe-aaf1-f774ee081957}"}, {6, "{a271c538-f941-4284-a824-21ab90faac14}"},
    {7, "{4698364d-9788-4b84-93ca-ce2d283650ea}"}, {8, "{7abb09df-27d2-4d1d-b5cd-3c30997127db}"},
    {9, "{22ec5192-8e00-4b14-8f1c-21bde2aa7914}"}, {10, "{09685787-270b-4e97-b344-3b7d3d34f808}"},
    {11, "{b2b57a19-1561-41e8-9310-1fb87803b361}"}, {12, "{4b2f5b2c-c276-42f8-81b6-7f67f680b443}"},
    {13, "{264c1fac-a887-480d-ab92-77ba2fd74559}"}, {14, "{79684242-fc0a-4473-9a5a-4f8228954acd}"},
    {15, "{acfcbf8c-d690-422a-80a7-d43b2192a49e}"}, {16, "{03a677ee-30a6-4638-a9a4-81dd635d62ae}"},
    {17, "{6a73d64a-049e-4f27-ad7e-db7ce8c5b92e}"}, {18, "{6cd69397-c1fb-48a1-9e0b-06c6baba7718}"},
    {19, "{00369fc7-f5a7-4c94-9938-ed5750cb78ad}"}, {20, "{d2424879-724a-4ca0-894c-e890f50b9af8}"},
    {21, "{8a9b3d0b-a5cb-457a-8899-1857700dbd63}"}, {22, "{e6f92bb0-f2e7-4f53-8f68-4d373bbb1057}"},
    {23, "{c81b0c59-a34e-4960-b338-8134d175ca7b}"}, {24, "{ef3e033d-ddeb-42d2-a6f4-b4598ad1df9b}"},
    {25, "{b60fcaeb-1e17-4c4e-bdab-4c2b7b143b56}"}, {26, "{75ef78ed-b880-4bdd-b0ae-a95fb0ac6d67}"},
    {27, "{16534147-9c14-43af-9cfc-4dc2df713377}"}, {28, "{f8d00db7-8d99-409c-a97d-f587640a0853}"},
    {29, "{fd05620a-935c-4d64-9d3b-8f8c9542ad93}"}, {30, "{1ad9555e-19e1-4856-b81c-79ed6e31cdc0}"},
    {31, "{62c28c8c-6005-4c83-b340-a4dba2ef5444}"}, {32, "{45555ca5-f6a7-4ffa-80b9-b0fe380f7e8e}"},
    {33, "{4b7207d8-3545-46d3-9283-029eb215d215}"}, {34, "{cd967de2-d6c7-4795-adbb-878272803719}"},
    {35, "{f684c397-c857-4a23-a117-998428e622f5}"},
};
inline constexpr PlugIdRow kInputMIDIPlugIds[] = {
    {0, "{db9b5271-38a4-4f91-9446-3d20183853a7}"}, {1, "{d23c44d4-a104-4318-8af6-bc020d516593}"},
    {2, "{9974205c-d069-4fc1-85db-c9b77bca963e}"}, {3, "{7cf61e13-2696-4052-86d9-0ea35bdb9130}"},
};
inline constexpr PlugIdRow kOutputAudioPlugIds[] = {
    {0, "{7ab6d103-d835-48b2-af96-af3fa8c1b124}"}, {1, "{97043609-9778-45e3-a612-db4f859e3667}"},
    {2, "{6b716807-a755-49b6-90c2-d4ff17a6783b}"}, {3, "{5774ad88-0d1b-41fb-9bc8-6eca62bf09b3}"},
    {4, "{f115f93e-6582-4db9-9e50-3c0183e2665f}"}, {5, "{ef46a12f-e251-4953-9157-a82c8187dccf}"},
    {6, "{5867ffc3-2c8d-4f5d-b8f4-bbb9839c7913}"}, {7, "{0b146c5d-a647-417b-845a-d7c1ab0e3a11}"},
    {8, "{ce0f0521-18a0-4ab6-8066-b747a2f1e533}"}, {9, "{9bb53231-08f8-446f-b204-db4475dcedc1}"},
    {10, "{d1a76591-1226-4a14-a0cd-fc1521f625dd}"}, {11, "{e3ba6562-b4e7-42e7-8539-ced512cafc6a}"},
    {12, "{10b1fe1e-ff70-4836-beb9-2521d2ba9626}"}, {13, "{5c8fd075-d38e-46e7-a28b-5d69c55e26af}"},
    {14, "{a7c6d5ba-2d97-4ddd-a2cb-9a9578bca695}"}, {15, "{ab361dc7-7b7b-4650-85fb-acb5a26f445f}"},
    {16, "{8125a3c2-e187-44b5-9495-fd51a41c105a}"}, {17, "{68b4b333-97c6-4e6e-bcf2-78b426f2aa08}"},
    {18, "{bac93edd-feba-480b-9def-fc32cb595477}"}, {19, "{eaba6a08-b93b-4d56-971f-35b6c4629ce6}"},
    {20, "{7e78a20a-4bd9-4b6e-8329-a2eee85da438}"}, {21, "{fe7d1a52-d26b-4da6-8f1f-33ee1eeaf5fd}"},
    {22, "{deb146f9-c4b6-41bb-8697-c84e5a7e99c8}"}, {23, "{5343e2a6-fc75-4c91-b5f6-e1cc604ab81e}"},
    {24, "{d87381c8-23b1-4803-bae7-68fdbf0d28b9}"}, {25, "{cda923e4-8135-417f-beaf-243c11f0a4ce}"},
    {26, "{1c19da72-d354-41bf-9f69-ab16c108fb86}"}, {27, "{0f91fb16-b644-4122-8638-dcc89a7816cc}"},
    {28, "{b2b6120a-2385-41e4-8b6f-4b8420ad7521}"}, {29, "{a8a68c27-f9ea-4bc7-bb5e-376a530d7ace}"},
    {30, "{2ce7a90a-fcdb-4d31-a39d-2632b8020a43}"}, {31, "{062bc3ad-6698-4446-8a84-f835fd1d6c1c}"},
    {32, "{c622ee48-3485-4fd3-b309-ddf1adf840fd}"},
};
inline constexpr PlugIdRow kOutputMIDIPlugIds[] = {
    {0, "{d50cb49e-621f-4886-a886-6913043cd466}"}, {1, "{b38e3e31-c1e4-4bad-861a-c0eb106a6d8f}"},
    {2, "{d4cd5d99-dc6b-431a-82f2-f7cc2cf43649}"}, {3, "{9a7fa0e2-09a2-45a2-a11d-2045269d8584}"},
};

}  // namespace wv9
