// Studios the menu application joins devices on before the patchbay opens its configuration.
#pragma once

#include <cstdint>

namespace document_test {

inline constexpr std::uint64_t kStageBox = 0x4C7E15F000116001ull;
inline constexpr std::uint64_t kWV9 = 0x4C7E1500000F1161ull;
inline constexpr std::uint64_t kQD4 = 0x4C7E1500000D1161ull;
inline constexpr std::uint64_t kZK16 = 0x4C7E15000A121161ull;

// A live-broadcast truck: the computer at S400 with two studio-layout KSVs told apart by nickname, a WV9, a QD4 and
// a ZK16.
inline constexpr const char* kTruck = R"({"controllers": [{"computer": {"guid": "0x000A270000116000", "speed": 400},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F000116001", "speed": 400, "params": {"nickname": "Stage Box"}},
    {"model": "ksv", "guid": "0x4C7E15F000116002", "speed": 400, "params": {"nickname": "Commentary"}},
    {"model": "hb7", "guid": "0x4C7E1500000F1161", "speed": 400, "params": {"profile": "wv9"}},
    {"model": "hb7", "guid": "0x4C7E1500000D1161", "speed": 400, "params": {"profile": "qd4"}},
    {"model": "hb7", "guid": "0x4C7E15000A121161", "speed": 400, "params": {"profile": "zk16"}}]}]})";

inline constexpr std::uint64_t kDrumRoom = 0x4C7E15F0000AB001ull;
inline constexpr std::uint64_t kLoftQD4 = 0x4C7E1500000AB0D4ull;
inline constexpr std::uint64_t kMetronome = 0x4C7E1500000AB101ull;
inline constexpr std::uint64_t kSynthRack = 0x4C7E15F0000AB002ull;
inline constexpr std::uint64_t kRJ6 = 0x4C7E1500000AB0E6ull;

// A loft: the computer at S400 beside another bus client's two channels and 250 units, a studio-layout KSV ("Drum
// Room"), a QD4, a test device ("Metronome"), a KSV in its MIDI-interface layout ("Synth Rack") and an RJ6. Joined
// at 44.1 kHz, the five send the computer 40 channels, on streams of their own, and it sends them 31.
inline constexpr const char* kLoft = R"({"controllers": [{"computer": {"guid": "0x000A2700000AB000", "speed": 400, "maxRec": 9},
  "irm": {"channels": [5, 40], "bandwidth": 250},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F0000AB001", "speed": 400, "params": {"nickname": "Drum Room"}},
    {"model": "hb7", "guid": "0x4C7E1500000AB0D4", "speed": 400, "params": {"profile": "qd4"}},
    {"model": "testnode", "guid": "0x4C7E1500000AB101", "speed": 400,
     "params": {"modelName": "Metronome", "claimAtReset": "keep"}},
    {"model": "ksv", "guid": "0x4C7E15F0000AB002", "speed": 400,
     "params": {"nickname": "Synth Rack", "plugLayouts": 1, "firstOutputChannel": 42}},
    {"model": "hb7", "guid": "0x4C7E1500000AB0E6", "speed": 800, "params": {"profile": "rj6"}}]}]})";

inline constexpr std::uint64_t kBooth = 0x4C7E15F0000CC001ull;
inline constexpr std::uint64_t kVTR08 = 0x7A300800000CC001ull;
inline constexpr std::uint64_t kBoothRJ6 = 0x4C7E1500000CC0E6ull;

// A studio of a KSV ("Booth"), an RJ6 and a VTR08 whose link runs at S200.
inline constexpr const char* kVTR08Studio = R"({"controllers": [{"computer": {"guid": "0x000A2700000CC000", "speed": 400},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F0000CC001", "speed": 400, "params": {"nickname": "Booth"}},
    {"model": "hb7", "guid": "0x4C7E1500000CC0E6", "speed": 400, "params": {"profile": "rj6"}},
    {"model": "vtr08", "guid": "0x7A300800000CC001", "speed": 200, "params": {"model": 8}}]}]})";

}  // namespace document_test
