// The names a configuration loaded through the library gives a KSV, a QD4 and a VTR08, as their memory keeps them:
// each keeps a name up to its last whole character within its register (31 bytes, the VTR08 32), and the library
// lists, after the load, the devices that keep a shorter name than the file's, with both names. A load that fails
// renames nobody.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "GuidText.h"
#include "NicknameCases.h"
#include "PlugDirections.h"
#include "RenamedConfiguration.h"
#include "SimulatedDeviceNames.h"
#include "WrapNetworkFixture.h"
#include "fwsim/devices/hb7/HB7Device.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kVTR08 = 0x7A30080000000001ull;

// The bytes of a nickname each keeps, as its memory holds it: a KSV's name record has 31 text bytes, a QD4's
// 32-byte field a name and its NUL, the VTR08's 32-byte field is filled whole.
constexpr std::size_t kKSVBytes = 31;
constexpr std::size_t kQD4Bytes = 31;
constexpr std::size_t kVTR08Bytes = 32;

class WrapShortenedNames : public WrapNetworkFixture {
protected:
    void SetUp() override {
        HB7Device qd4 = HB7Device::qd4();
        qd4.guid = kQD4;
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kKSV}, qd4,
                                          VTR08Device{.guid = kVTR08, .speed = Speed::S200}));
    }
    std::string path(const std::string& name) const { return home() + "/" + name; }
    int load(const std::string& text, std::string& message) {
        const std::string file = path("names.tnc");
        writeFile(file, text);
        char buffer[TARN_WRAP_MESSAGE_SIZE] = {};
        const int result = WrapLoadConfiguration(file.c_str(), false, buffer);
        message = buffer;
        return result;
    }
    static void writeFile(const std::string& file, const std::string& text) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    // The network's own configuration, with the KSV sending the QD4 its audio and its word clock.
    std::string savedStudio() {
        VelmorTarn::ITarnDevice* ksv = device(kKSV);
        VelmorTarn::ITarnDevice* qd4 = device(kQD4);
        plug(ksv, kOut, kPlugTypeAudio)->connect(plug(qd4, kIn, kPlugTypeAudio), false);
        plug(ksv, kOut, kPlugTypeWordClock)->connect(plug(qd4, kIn, kPlugTypeWordClock), false);
        EXPECT_TRUE(WrapSaveConfiguration(path("studio.tnc").c_str()));
        return fileText(path("studio.tnc"));
    }
    // What the library lists after the load, as "<GUID> "<file's name>" as "<kept>"", in the file's order (the
    // order the network's configuration wrote the devices in, which is none of the test's choosing: sorted).
    static std::vector<std::string> listed() {
        std::vector<WrapShortenedNickname> names(WrapGetShortenedNicknames(nullptr, 0));
        names.resize(WrapGetShortenedNicknames(names.data(), static_cast<UInt32>(names.size())));
        std::vector<std::string> lines;
        for (const WrapShortenedNickname& name : names)
            lines.push_back(guidText(name.guid) + " \"" + name.given + "\" as \"" + name.kept + "\"");
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(WrapShortenedNames, EachDeviceKeepsAFilesNameUpToItsLastWholeCharacterAndTheLoadListsThoseShortened) {
    const std::string saved = savedStudio();
    const std::vector<NicknameCase> ksv = nicknameCasesAt(kKSVBytes);
    const std::vector<NicknameCase> qd4 = nicknameCasesAt(kQD4Bytes);
    const std::vector<NicknameCase> vtr08 = nicknameCasesAt(kVTR08Bytes);
    for (std::size_t i = 0; i < ksv.size(); ++i) {
        SCOPED_TRACE(ksv[i].what);
        std::string message;
        ASSERT_EQ(load(renamed(saved, {{kKSV, ksv[i].name}, {kQD4, qd4[i].name}, {kVTR08, vtr08[i].name}}), message),
                  0)
            << message;
        std::map<UInt64, std::string> names = nicknamesOnTheDevices(net());
        EXPECT_EQ(names[kKSV], ksv[i].kept);
        EXPECT_EQ(names[kQD4], qd4[i].kept);
        EXPECT_EQ(names[kVTR08], vtr08[i].kept);
        std::vector<std::string> shortened;
        for (const auto& [guid, c] : {std::pair{kKSV, ksv[i]}, {kQD4, qd4[i]}, {kVTR08, vtr08[i]}}) {
            if (!c.fits()) shortened.push_back(guidText(guid) + " \"" + c.name + "\" as \"" + c.kept + "\"");
        }
        std::sort(shortened.begin(), shortened.end());
        EXPECT_EQ(listed(), shortened);
    }
}

// No device is the word-clock master of a file that joins the KSV to the QD4 for MIDI alone: the load answers 1,
// every device keeps the name it had, and nothing is listed.
TEST_F(WrapShortenedNames, ALoadThatFailsRenamesNobody) {
    plug(device(kKSV), kOut, kPlugTypeMIDI)->connect(plug(device(kQD4), kIn, kPlugTypeMIDI), false);
    ASSERT_TRUE(WrapSaveConfiguration(path("midi.tnc").c_str()));
    const std::string text = renamed(fileText(path("midi.tnc")), {{kKSV, "Bühne Süd"}, {kQD4, "Rack B – Süd"}});
    WrapDisconnectAll();
    const std::map<UInt64, std::string> before = nicknamesOnTheDevices(net());

    std::string message;
    EXPECT_EQ(load(text, message), 1);
    EXPECT_EQ(message, "No device of the studio is its word-clock master, or an answer was larger than the room made "
                       "for it.");
    EXPECT_EQ(nicknamesOnTheDevices(net()), before);
    EXPECT_EQ(listed(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarn_test
