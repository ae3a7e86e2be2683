// The RJ6's dialog over a recording device: lists that end with the digital and ADAT items, what a choice writes
// and which item the device's selection shows.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiFakes.h"
#include "RJ6PropertiesPlugin.h"

using tarn_test::CallLog;
using tarn_test::entriesStartingWith;

namespace {

QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

// The first list climbs in steps of 2 to the maximum, then repeats the maximum for the two
// combined items: 2, 4, 6, 8, 8, 8. With a maximum of 0 the analog part still has one item, 1
// channel, while the combined items carry 0. The configurations run parallel to the items, so an
// item's index finds its analog count.
TEST(RJ6ListTest, TheLastTwoItemsAddDigitalAndAdat) {
    struct Case {
        unsigned maximum;
        std::vector<unsigned> configurations;
        QStringList items;
    };
    const std::vector<Case> cases{
        {8,
         {2, 4, 6, 8, 8, 8},
         {"2 Ch. Analog", "4 Ch. Analog", "6 Ch. Analog", "8 Ch. Analog", "8 Ch. Analog + DIGITAL",
          "8 Ch. Analog + DIGITAL + ADAT"}},
        {0, {1, 0, 0}, {"1 Ch. Analog", "0 Ch. Analog + DIGITAL", "0 Ch. Analog + DIGITAL + ADAT"}}};
    for (const Case& c : cases) {
        QComboBox list;
        std::vector<unsigned> configurations;
        rj6::PropertiesDialogImplementation::generateChannelConfigurationsComboBox(c.maximum, configurations, &list,
                                                                                  0, true);
        EXPECT_EQ(configurations, c.configurations) << c.maximum;
        EXPECT_EQ(itemsOf(&list), c.items) << c.maximum;
    }
}

class RJ6DialogTest : public ::testing::Test {
protected:
    // On a second call the new implementation is built on the same form before the old one is
    // destroyed, so for a moment both exist.
    void bind() {
        implementation = std::make_unique<rj6::PropertiesDialogImplementation>(&form, &studio.device,
                                                                              &studio.properties);
    }
    std::string selection() { return studio.device.halProperties["selOutputChanMask"]; }

    tarn_test::GuiStudio studio;
    rj6::PropertiesDialog form;
    std::unique_ptr<rj6::PropertiesDialogImplementation> implementation;
};

// The device has eight A, two S and four D channels. Item 5 takes all 14, item 4 the first 10, and
// items 1 and 3 only 4 and 8 analog ones. Going from 5 down to 1 shows that a choice also clears
// channels chosen earlier; going up to 3 shows that it adds them again.
TEST_F(RJ6DialogTest, AChoiceSelectsAnalogThenDigitalThenAdat) {
    studio.device.setChannels(false, "AAAAAAAASSDDDD", "XX------------");
    bind();
    EXPECT_EQ(form.outputChannels->count(), 6);
    struct Case {
        int index;
        const char* mask;
    };
    for (const Case& c : {Case{5, "XXXXXXXXXXXXXX"}, Case{4, "XXXXXXXXXX----"}, Case{1, "XXXX----------"},
                          Case{3, "XXXXXXXX------"}}) {
        emit form.outputChannels->activated(c.index);
        EXPECT_EQ(selection(), c.mask) << c.index;
        EXPECT_EQ(form.outputChannels->currentIndex(), c.index);
    }
}

// A selected D channel gives item 5 and a selected S channel without D gives item 4, whatever the
// analog count: XX with both S channels is still 4. With analog channels alone the count decides,
// so 4 channels give item 1. A single channel matches none of 2, 4, 6 or 8 and ends at the last
// item, 5.
TEST_F(RJ6DialogTest, TheDevicesSelectionPicksTheItem) {
    struct Case {
        const char* types;
        const char* selected;
        int index;
    };
    for (const Case& c : {Case{"AAAAAAAASSDDDD", "XXXXXXXX------", 3}, Case{"AAAAAAAASSDDDD", "XXXX------XXXX", 5},
                          Case{"AAAAAAAASSDDDD", "XX------XX----", 4}, Case{"AAAAAAAA", "XXXX----", 1}, Case{"AAAAAAAASSDDDD", "X-------------", 5}}) {
        studio.device.setChannels(false, c.types, c.selected);
        bind();
        EXPECT_EQ(form.outputChannels->currentIndex(), c.index) << c.selected;
    }
}

// There are eight A and two S channels but no D. For item 5 the gap shows before any write; for
// item 4 it shows only after A and S are set, and those writes stay in place.
TEST_F(RJ6DialogTest, WritesStopAtTheFirstMissingType) {
    studio.device.setChannels(false, "AAAAAAAASS", "XX--------");
    bind();
    emit form.outputChannels->activated(5);  // needs "D": nothing is written
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk selOutputChanMask"}).empty());
    emit form.outputChannels->activated(4);  // "A" and "S" written, then "D" is missing
    EXPECT_EQ(selection(), "XXXXXXXXXX");
    EXPECT_EQ(form.outputChannels->currentIndex(), 4);
}

}  // namespace
