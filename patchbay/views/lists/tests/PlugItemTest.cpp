// The rows' cell texts: word clock, names with their fall-backs and cut, vendor, format, the empty row.
#include <gtest/gtest.h>

#include <string>

#include <QImage>

#include "CPlugItem.h"
#include "ListModel.h"
#include "PPTestSupport.h"
#include "QDOffscreen.h"
#include "TarnQuickDrawQt.h"

using namespace listtest;

namespace {

constexpr std::uint32_t kIEC60958 = 0;   // the manager's IEC 60958 data code
constexpr std::uint32_t kRawAudio = 64;  // and its raw-audio one

// The data covers both ways to a name: Desk has a nickname and a module name, the second device
// only a module name; AudioOut(0, 0) has a plug nickname and a plug name, AudioOut(0, 1) is given
// only the plug name.
class PlugItemTest : public ::testing::Test {
protected:
    PlugItemTest() : model({Device(1, "Desk", "Mixer 8"), Device(2, "", "Rack Unit")}) {
        model.Audio(0)->SetVendorName(patchbay_test::Text("Velmor"));
        model.MIDI(0)->SetVendorName(patchbay_test::Text("Velmor"));
        model.Audio(0)->SetCurrentFs(44100);
        model.Audio(0)->GetWClkNode()->SetWClockNo(2);
        Nickname(model.AudioOut(0, 0), "Main L");
        model.AudioOut(0, 0)->SetPlugName(patchbay_test::Text("Out 1"));
        model.AudioOut(0, 1)->SetPlugName(patchbay_test::Text("Out 2"));
    }
    ListModel model;
};

TEST_F(PlugItemTest, AudioRowShowsWordClockNamesVendorAndFormat) {
    model.AudioOut(0, 0)->SetDataType(kIEC60958);
    CAudioPlugItem item(model.AudioOut(0, 0));
    item.SetNodeManager(&model.nodes);
    EXPECT_EQ(CellText(item, 1), "S-2");
    // The same item is read again after the change and gives M for the master in place of S, so it
    // takes its text from the node at each reading instead of keeping it.
    model.Audio(0)->GetWClkNode()->SetMaster(true);
    EXPECT_EQ(CellText(item, 1), "M-2");
    EXPECT_EQ(CellText(item, 2), "Desk");
    EXPECT_EQ(CellText(item, 3), "Main L");
    EXPECT_EQ(CellText(item, 4), "Velmor");
    EXPECT_EQ(CellText(item, 5), "44.1 kHz, IEC60958");
    EXPECT_EQ(CellText(item, 6), "") << "columns past the fifth show nothing";
}

struct FormatCase {
    const char* name;
    std::uint32_t rate;
    std::uint32_t dataType;
    const char* text;
};

class AudioFormats : public PlugItemTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioFormats, ReadRateAndDataType) {
    model.Audio(0)->SetCurrentFs(GetParam().rate);
    model.AudioOut(0, 1)->SetDataType(GetParam().dataType);
    CAudioPlugItem item(model.AudioOut(0, 1));
    item.SetNodeManager(&model.nodes);
    EXPECT_EQ(CellText(item, 5), GetParam().text);
}

// A whole rate shows no decimals and is padded to three places, so 96000 gives " 96 kHz" and
// 192000 "192 kHz"; 44100 gives "44.1 kHz" with nothing in front. Data type 7 is neither of the
// two codes above, so the comma goes along with the suffix.
const FormatCase kFormats[] = {
    {"Iec44k1", 44100, kIEC60958, "44.1 kHz, IEC60958"},
    {"Raw96k", 96000, kRawAudio, " 96 kHz, RawAudio"},
    {"Raw48kHasOneLeadingSpace", 48000, kRawAudio, " 48 kHz, RawAudio"},
    {"Raw192k", 192000, kRawAudio, "192 kHz, RawAudio"},
    {"OtherDataTypeHasNoSuffix", 88200, 7, "88.2 kHz"},
};
INSTANTIATE_TEST_SUITE_P(Rates, AudioFormats, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST_F(PlugItemTest, NamesFallBackAndAreCut) {
    CAudioPlugItem unnamed(model.AudioOut(1, 0));
    model.AudioOut(1, 0)->SetPlugName(patchbay_test::Text("Out 1"));
    EXPECT_EQ(CellText(unnamed, 2), "Rack Unit") << "an empty nickname gives the module name";
    EXPECT_EQ(CellText(unnamed, 3), "Out 1") << "an empty plug nickname gives the plug name";
    model.At(1)->SetNickname(patchbay_test::Text(std::string(40, 'n')));
    EXPECT_EQ(CellText(unnamed, 2), std::string(30, 'n')) << "a long nickname shows its first 30 characters";
    // The 40-character nickname is still set here, so the element type has to outrank it, unlike
    // the fall-back above, which needs an empty nickname.
    model.At(1)->SetElementType(0);
    EXPECT_EQ(CellText(unnamed, 2), "Rack Unit") << "the computer's own node shows its module name";
}

TEST_F(PlugItemTest, EmptyRowsReadDashesInEveryColumnAndShowTheSelection) {
    CAudioPlugItem audio(nullptr);
    CMIDIPlugItem midi(nullptr);
    // The second argument says whether the plug is read as audio. A null plug gives dashes within
    // the item's own columns, 5 for audio, 4 for MIDI and 2 for a connection; column 3 of a
    // connection is empty, not dashes.
    CConnectionListItem connection(nullptr, true);
    for (TableIndexT col = 1; col <= 5; ++col) EXPECT_EQ(CellText(audio, col), "----") << col;
    for (TableIndexT col = 1; col <= 4; ++col) {
        EXPECT_EQ(CellText(midi, col), "----") << col;
        SOutlineDrawContents contents;
        midi.GetDrawContents(STableCell(1, col), contents);
        EXPECT_TRUE(contents.outShowSelection);
        EXPECT_FALSE(contents.outHasIcon);
    }
    EXPECT_EQ(CellText(connection, 2), "----");
    EXPECT_EQ(CellText(connection, 3), "");
}

TEST_F(PlugItemTest, MIDIAndConnectionRowsShowTheirColumns) {
    Nickname(model.MIDIOut(0, 1), "Keys");
    CMIDIPlugItem midi(model.MIDIOut(0, 1));
    EXPECT_EQ(CellText(midi, 1), "Desk");
    EXPECT_EQ(CellText(midi, 2), "Keys");
    EXPECT_EQ(CellText(midi, 3), "Velmor");
    EXPECT_EQ(CellText(midi, 4), "MIDI");
    CConnectionListItem audio(model.AudioOut(0, 0), true);
    EXPECT_EQ(CellText(audio, 1), "Desk");
    EXPECT_EQ(CellText(audio, 2), "Main L");
    CConnectionListItem wrongKind(model.AudioOut(0, 0), false);
    EXPECT_EQ(CellText(wrongKind, 1), "----") << "an audio plug read as MIDI has no MIDI node";
}

// A row's cell drawn into a port of its own, white at first: its pixels.
QImage Drawn(LOutlineItem& item, TableIndexT col) {
    pptest::EnsureApplication();  // the fonts
    const Rect bounds{0, 0, 16, 240};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return {};
    // SetGWorld changes the current port for the whole program, so the port and device from before
    // are kept and put back below.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    item.DrawCell(STableCell(1, col), bounds);
    // The image belongs to the world, so a deep copy is taken before DisposeGWorld frees it. The
    // old port is made current again first, so that the current port is never a disposed one.
    QImage image = TarnQDPortImage(world).copy();
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return image;
}

// Names beyond ASCII show whole in a row: one with a letter Mac Roman lacks ("ă") too, which the row draws as that
// letter, not as the "?" of its Mac Roman form.
TEST_F(PlugItemTest, NamesBeyondMacRomanShowAndAreDrawnWhole) {
    model.At(0)->SetNickname(patchbay_test::Text("Sal\xC4\x83 Mare"));
    // The literal is split before the d because a hex escape takes in the hex digits that follow
    // it: joined, the d would become part of the escape and make it too large for a char.
    Nickname(model.AudioOut(0, 0), "B\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Ost");
    Nickname(model.MIDIOut(0, 0), "Sal\xC4\x83 Keys");
    CAudioPlugItem audio(model.AudioOut(0, 0));
    CMIDIPlugItem midi(model.MIDIOut(0, 0));
    CConnectionListItem connection(model.AudioOut(0, 0), true);
    EXPECT_EQ(CellText(audio, 2), "Sal\xC4\x83 Mare");
    EXPECT_EQ(CellText(audio, 3), "B\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Ost");
    EXPECT_EQ(CellText(midi, 1), "Sal\xC4\x83 Mare");
    EXPECT_EQ(CellText(midi, 2), "Sal\xC4\x83 Keys");
    EXPECT_EQ(CellText(connection, 1), "Sal\xC4\x83 Mare");

    const QImage whole = Drawn(audio, 2);
    ASSERT_FALSE(whole.isNull());
    // Size and format match the drawn image, so the comparison below can differ only in pixels.
    QImage blank(whole.size(), whole.format());
    blank.fill(Qt::white);
    EXPECT_NE(whole, blank) << "the name is drawn";
    // If the row drew the Mac Roman form, this name with a real question mark would give the same
    // picture as before, and the comparison would find no difference.
    model.At(0)->SetNickname(patchbay_test::Text("Sal? Mare"));
    EXPECT_NE(Drawn(audio, 2), whole) << "\"Sal\xC4\x83 Mare\" is drawn with its own letter";
    // Its Mac Roman form stays for what reads the cell as a Pascal string.
    model.At(0)->SetNickname(patchbay_test::Text("Sal\xC4\x83 Mare"));
    SOutlineDrawContents contents;
    audio.GetDrawContents(STableCell(1, 2), contents);
    // A Pascal string keeps its length in the first byte, 9 here, and its text from the second on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.outTextString + 1), contents.outTextString[0]),
              "Sal? Mare");
}

}  // namespace
