// The core every property dialog shares, over the test form and a recording device.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "GuiFakes.h"
#include "TestPlugin.h"
#include "WarningDialog.h"

using tarn_test::CallLog;
using tarn_test::entriesStartingWith;

namespace {

// Copies the texts out so that a whole list can be compared in one expectation and a failure
// prints every item.
QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

// The order of the members matters: they are destroyed in reverse, so the implementation goes
// first, while the form whose widgets it holds and the studio's device and properties it observes
// still exist.
class DialogCoreTest : public ::testing::Test {
protected:
    // The answerer's record outlives a single test, so it is cleared on both sides. Otherwise a
    // message raised by an earlier test would be counted in asked() here.
    void SetUp() override { platform::answerer::reset(); }
    void TearDown() override { platform::answerer::reset(); }

    void bind() {
        // A second call builds the new implementation before the assignment destroys the old one,
        // so for a moment both are connected to the same form. Afterwards only the new one answers
        // its signals.
        implementation = std::make_unique<testgui::PropertiesDialogImplementation>(&form, &studio.device,
                                                                                  &studio.properties);
    }
    // Keeps what was logged under the device's name, which covers property writes, name writes and
    // refused writes. Entries starting with "service" or "property" are left out.
    CallLog deviceWrites() { return entriesStartingWith(studio.log, {"Desk "}); }

    tarn_test::GuiStudio studio;
    testgui::PropertiesDialog form{nullptr, nullptr, false, Qt::WindowFlags()};
    std::unique_ptr<testgui::PropertiesDialogImplementation> implementation;
};

// One channel list and what it must hold. The list offers the even counts from 2 up to the maximum
// less the reserved channels: 5 gives 2 and 4, and 8 with 2 reserved gives 2, 4 and 6. A maximum
// of 0 or 1 still gives the single entry "1 Channel".
struct ListCase {
    const char* name;
    unsigned maximum;
    unsigned reserved;
    std::vector<unsigned> configurations;
    QStringList items;
};

// ctest names stay readable and stable.
[[maybe_unused]] void PrintTo(const ListCase& tested, std::ostream* out) { *out << tested.name; }

class DialogChannelListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(DialogChannelListTest, ItemsAndConfigurationsFollowTheMaximum) {
    QComboBox list;
    // The old item and the 99 below must both be gone afterwards, which shows that the call
    // replaces the contents of the list and of the vector instead of appending to them.
    list.addItem("stale");
    std::vector<unsigned> configurations{99};
    CorePropertiesDialogImplementation::generateChannelConfigurationsComboBox(GetParam().maximum, configurations,
                                                                             &list, GetParam().reserved);
    EXPECT_EQ(configurations, GetParam().configurations);
    EXPECT_EQ(itemsOf(&list), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Maxima, DialogChannelListTest,
    ::testing::Values(ListCase{"none", 0, 0, {1}, {"1 Channel"}}, ListCase{"one", 1, 0, {1}, {"1 Channel"}},
                      ListCase{"five", 5, 0, {2, 4}, {"2 Channels", "4 Channels"}},
                      ListCase{"eight", 8, 0, {2, 4, 6, 8}, {"2 Channels", "4 Channels", "6 Channels", "8 Channels"}},
                      ListCase{"eightLessTwoReserved", 8, 2, {2, 4, 6}, {"2 Channels", "4 Channels", "6 Channels"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Here the configurations are 2, 4, 6 and 8, so a count of 6 selects index 2. A count that is not
// in the vector is not rounded to a neighbour: 0, 3 and 10 all select the last item, index 3.
TEST(DialogChannelSelectionTest, TheMatchingItemOrElseTheLast) {
    QComboBox list;
    std::vector<unsigned> configurations;
    CorePropertiesDialogImplementation::setSelectedChannelConfiguration(configurations, &list, 2);
    EXPECT_EQ(list.currentIndex(), -1);  // nothing to select
    CorePropertiesDialogImplementation::generateChannelConfigurationsComboBox(8, configurations, &list, 0);
    const std::vector<std::pair<unsigned, int>> cases{{2, 0}, {6, 2}, {8, 3}, {0, 3}, {3, 3}, {10, 3}};
    for (const auto& [count, index] : cases) {
        // No case expects index 1, so a call that left the selection untouched would fail for
        // every count.
        list.setCurrentIndex(1);
        CorePropertiesDialogImplementation::setSelectedChannelConfiguration(configurations, &list, count);
        EXPECT_EQ(list.currentIndex(), index) << "count " << count;
    }
}

TEST_F(DialogCoreTest, BindingShowsTheDevicesChannelsNameAndSpeed) {
    // Six channels of type A give three items, and the four selected ones pick "4 Channels" at
    // index 1.
    studio.device.setChannels(true, "AAAAAA", "XXXX--");
    // The two M channels do not count towards the list: eight A channels give four items, where
    // ten channels would give five. The eight selected A channels pick the last one.
    studio.device.setChannels(false, "AAAAAAAAMM", "XXXXXXXXXX");
    studio.device.names[5] = "Bühne";
    studio.device.halProperties["DetectionFastFlag"] = "Off";
    bind();
    EXPECT_EQ(itemsOf(form.inputComboBox), QStringList({"2 Channels", "4 Channels", "6 Channels"}));
    EXPECT_EQ(form.inputComboBox->currentIndex(), 1);
    EXPECT_EQ(form.outputComboBox->count(), 4);
    EXPECT_EQ(form.outputComboBox->currentIndex(), 3);
    EXPECT_EQ(form.nameLineEdit->text(), QString::fromUtf8("Bühne"));
    EXPECT_EQ(form.wordClockTransSpeedComboBox->currentIndex(), 0);
    // Binding sets the lists, the name and the speed from the device but must not write any of it
    // back. setChannels and the lines above fill the fake's maps directly, so they leave no
    // entries either.
    EXPECT_TRUE(deviceWrites().empty());
}

// Index 0 stands for "Off" and index 1 for everything else, including an empty or unknown value.
TEST_F(DialogCoreTest, TheWordClockListShowsSlowOnlyForOff) {
    for (const char* value : {"Off", "On", "", "sometimes"}) {
        studio.device.halProperties["DetectionFastFlag"] = value;
        // The list is first put on the opposite of the expected index, so the check passes only if
        // the binding itself moves it.
        form.wordClockTransSpeedComboBox->setCurrentIndex(value == std::string("Off") ? 1 : 0);
        bind();
        EXPECT_EQ(form.wordClockTransSpeedComboBox->currentIndex(), value == std::string("Off") ? 0 : 1) << value;
    }
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the tests emit
    // it by hand. Although bind() ran four times, each signal gives one write, because the earlier
    // implementations are gone.
    emit form.wordClockTransSpeedComboBox->activated(0);
    emit form.wordClockTransSpeedComboBox->activated(1);
    EXPECT_EQ(deviceWrites(), CallLog({"Desk DetectionFastFlag=Off", "Desk DetectionFastFlag=On"}));
}

TEST_F(DialogCoreTest, AChoiceReachesTheDeviceAndARefusedOneShowsTheEarlierChoice) {
    bind();
    // Emitting activated does not move the list by itself. It stood at index 0 for the initial
    // "XX------", so index 2 afterwards was set by the bound implementation. Index 2 means six
    // channels, hence six X in a mask of eight.
    emit form.inputComboBox->activated(2);
    EXPECT_EQ(studio.device.halProperties["selInputChanMask"], "XXXXXX--");
    EXPECT_EQ(form.inputComboBox->currentIndex(), 2);
    emit form.outputComboBox->activated(3);
    EXPECT_EQ(studio.device.halProperties["selOutputChanMask"], "XXXXXXXX");

    // From here on the fake answers false for this key and keeps the old mask, so the list must go
    // on showing the six channels the device really has.
    studio.device.refused.insert("selInputChanMask");
    emit form.inputComboBox->activated(0);
    EXPECT_EQ(studio.device.halProperties["selInputChanMask"], "XXXXXX--");
    EXPECT_EQ(form.inputComboBox->currentIndex(), 2);

    emit form.inputComboBox->activated(7);  // past the items: nothing
    // The refused attempt is logged as "Desk refused selInputChanMask=...", which this prefix does
    // not match. The one entry left is the first, accepted choice.
    EXPECT_EQ(entriesStartingWith(studio.log, {"Desk selInputChanMask"}).size(), 1u);
}

// The two property values and the state they must give. DisableChanSelectionControls locks both
// lists, ForceMaxDeviceOutputChannels only the output list. Just the exact text "1" counts as set,
// so "true" and "01" leave both lists enabled.
struct EnablementCase {
    const char* name;
    const char* disable;
    const char* force;
    bool inputEnabled;
    bool outputEnabled;
};

// ctest names stay readable and stable.
[[maybe_unused]] void PrintTo(const EnablementCase& tested, std::ostream* out) { *out << tested.name; }

// Takes the parameter through WithParamInterface because DialogCoreTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class DialogEnablementTest : public DialogCoreTest, public ::testing::WithParamInterface<EnablementCase> {};

TEST_P(DialogEnablementTest, ListsFollowTheTwoProperties) {
    bind();
    // Set after binding: the core follows every change of the table.
    studio.properties.setValue("DisableChanSelectionControls", GetParam().disable);
    // setValue stores the value before it raises the change event, so an observer that reads the
    // table during the event sees the new one.
    studio.properties.setValue("ForceMaxDeviceOutputChannels", GetParam().force);
    EXPECT_EQ(form.inputComboBox->isEnabled(), GetParam().inputEnabled);
    EXPECT_EQ(form.outputComboBox->isEnabled(), GetParam().outputEnabled);
    // And a new binding reads them at once.
    bind();
    EXPECT_EQ(form.inputComboBox->isEnabled(), GetParam().inputEnabled);
    EXPECT_EQ(form.outputComboBox->isEnabled(), GetParam().outputEnabled);
}

INSTANTIATE_TEST_SUITE_P(Properties, DialogEnablementTest,
                         ::testing::Values(EnablementCase{"neither", "0", "0", true, true},
                                           EnablementCase{"locked", "1", "0", false, false},
                                           EnablementCase{"forced", "0", "1", true, false},
                                           EnablementCase{"both", "1", "1", false, false},
                                           EnablementCase{"trueIsNotSet", "true", "true", true, true},
                                           EnablementCase{"leadingZeroIsNotSet", "01", "01", true, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Checking the button writes Identify=On. Closing the form unchecks it again, and that change is
// what writes Identify=Off, so a close with the button already up has nothing to write.
TEST_F(DialogCoreTest, ClosingSwitchesIdentifyOffOnce) {
    bind();
    form.show();
    form.identifyButton->setChecked(true);
    form.close();
    EXPECT_FALSE(form.identifyButton->isChecked());
    form.show();
    form.close();  // already off: nothing more
    EXPECT_EQ(entriesStartingWith(studio.log, {"Desk Identify"}),
              CallLog({"Desk Identify=On", "Desk Identify=Off"}));
}

TEST_F(DialogCoreTest, CloseWritesTheNameAsUtf8AndTheCloseBoxDoesNot) {
    bind();
    form.show();
    form.nameLineEdit->setText(QString::fromUtf8("Régie"));
    // Closing the window this way drops the edit as far as the device is concerned, but the text
    // stays in the field. The later click on the Close button writes it without it being typed
    // again.
    form.close();
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk name"}).empty());
    form.show();
    form.identifyButton->setChecked(true);
    form.closeButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(studio.device.names[5], "R\xC3\xA9gie");
    // The order comes from the order of the connections to the Close button. The form connected
    // its own close first, which emits closing and switches Identify off; the name is written by
    // the slot connected after it.
    EXPECT_EQ(entriesStartingWith(studio.log, {"Desk name", "Desk Identify"}),
              CallLog({"Desk Identify=On", "Desk Identify=Off", "Desk name5=R\xC3\xA9gie"}));
}

TEST_F(DialogCoreTest, TheConfirmationAsksBeforeFactorySet) {
    bind();
    // The confirmation exists from the binding on and is only shown and hidden, so this pointer
    // stays usable throughout the test.
    WarningDialog* confirmation = implementation->core().confirmationDialog();
    EXPECT_FALSE(confirmation->isVisible());
    form.factorySetButton->click();
    ASSERT_TRUE(confirmation->isVisible());
    // Since it is not modal, the click on Factory Set returns at once with the question still
    // open, and the test can press its buttons itself.
    EXPECT_FALSE(confirmation->isModal());
    EXPECT_EQ(confirmation->windowTitle(), "Factory Set warning");
    EXPECT_EQ(confirmation->warningLabel->text(),
              "Factory Set requires Coupla to quit.\nThe last configuration is deleted with it:\nthe next start "
              "restores no connections.\nContinue?");
    EXPECT_EQ(confirmation->size(), QSize(400, 150));
    EXPECT_EQ(confirmation->buttonOk->text(), "Yes");
    EXPECT_EQ(confirmation->buttonCancel->text(), "No");
    EXPECT_EQ(confirmation->buttonOk->geometry(), QRect(270, 110, 60, 32));
    EXPECT_EQ(confirmation->buttonCancel->geometry(), QRect(330, 110, 56, 32));
    EXPECT_EQ(confirmation->warningLabel->geometry(), QRect(0, 10, 400, 90));

    // Compares the length of the whole log, so that No is shown to cause no entry at all, whether
    // from the device, the service or the properties.
    const std::size_t before = studio.log.size();
    confirmation->buttonCancel->click();
    EXPECT_FALSE(confirmation->isVisible());
    EXPECT_EQ(studio.log.size(), before);

    // Closing the property dialog hides the confirmation too.
    form.factorySetButton->click();
    form.show();
    form.close();
    EXPECT_FALSE(confirmation->isVisible());
}

TEST_F(DialogCoreTest, YesResetsTheDeviceAndQuitsWithZero) {
    bind();
    form.factorySetButton->click();
    // The click has to happen inside the event loop, because a request to exit made before exec()
    // has started has no effect. A timer of 0 fires as soon as the loop runs.
    QTimer::singleShot(0, [this] { implementation->core().confirmationDialog()->buttonOk->click(); });
    // Should Yes not end the loop, this ends it with another code.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    fallback.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(implementation->core().confirmationDialog()->isVisible());
    // The order is part of the check: the saved configuration is discarded, automatic saving is
    // inhibited and the connections are closed before the device itself is told to recover its
    // defaults.
    EXPECT_EQ(entriesStartingWith(studio.log, {"service discard", "property", "service disconnectAll", "Desk"}),
              CallLog({"service discardLastConfiguration", "property InhibitAutoSave=1", "service disconnectAll",
                       "Desk RecoverDefParams=On"}));
    EXPECT_TRUE(platform::answerer::asked().empty());
}

// The service fails while disconnecting, which comes before the write to the device. The sequence
// must stop there, so the device keeps its settings, and one message names the step that failed.
TEST_F(DialogCoreTest, AFailingFactorySetStepIsReportedAndTheApplicationKeepsRunning) {
    bind();
    studio.service.disconnectAllFailure = 1002;
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quit] { quit = true; });
    implementation->core().factoryResetOk();
    QCoreApplication::processEvents();
    EXPECT_FALSE(quit);
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk RecoverDefParams"}).empty());
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked()[0].caption, "Factory Set");
    EXPECT_EQ(platform::answerer::asked()[0].text, "Factory Set failed while disconnecting all devices.");
}

TEST_F(DialogCoreTest, AStateChangeRebuildsAListOnlyWhenItsMaximumChanged) {
    bind();
    // The changed text is a marker: a rebuild would put "2 Channels" back, so "kept" shows that
    // the list was left as it was and only its selection moved.
    form.inputComboBox->setItemText(0, "kept");
    form.outputComboBox->setItemText(0, "kept");
    // Still eight A channels, now all selected, so the index goes from 0 to 3. The output below
    // shrinks to four channels, which forces a new list of two items.
    studio.device.setChannels(true, "AAAAAAAA", "XXXXXXXX");  // same maximum, new selection
    studio.device.setChannels(false, "AAAA", "XX--");        // new maximum
    studio.device.names[5] = "Renamed";
    // The changes above only fill the fake's maps. The dialog learns of them with this event,
    // which covers all three at once.
    studio.device.stateChange.raiseEvent();
    EXPECT_EQ(form.inputComboBox->itemText(0), "kept");
    EXPECT_EQ(form.inputComboBox->currentIndex(), 3);
    EXPECT_EQ(itemsOf(form.outputComboBox), QStringList({"2 Channels", "4 Channels"}));
    EXPECT_EQ(form.outputComboBox->currentIndex(), 0);
    EXPECT_EQ(form.nameLineEdit->text(), "Renamed");
}

TEST_F(DialogCoreTest, UnbindingLeavesTheSubjectsAndTheFormAlone) {
    bind();
    // Destroying the implementation must detach its observers and its connections. Otherwise the
    // two events below would call into a deleted object, the "1" would disable the list, and the
    // choice would reach the device.
    implementation.reset();
    studio.device.stateChange.raiseEvent();
    studio.properties.setValue("DisableChanSelectionControls", "1");
    EXPECT_TRUE(form.inputComboBox->isEnabled());
    emit form.inputComboBox->activated(1);
    EXPECT_TRUE(deviceWrites().empty());
}

}  // namespace
