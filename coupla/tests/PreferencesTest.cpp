// The Preferences form and what it does over the recording fakes: its layout, the rates it offers and applies,
// the clock sources, the lock while a preset holds, and a clock change that fails.
#include <tuple>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "MainMenuFixture.h"
#include "Preferences.h"
#include "PreferencesImplementation.h"

namespace tarn_test {
namespace {

struct WidgetRow {
    const char* name;
    const char* className;
    const char* parent;
    QRect geometry;
    const char* text;
};

// The form as a person sees it.
const WidgetRow kPreferencesWidgets[] = {
    {"groupBox3", "QGroupBox", "Preferences", {10, 10, 340, 110}, "Tarn Network"},
    {"textLabel1", "QLabel", "groupBox3", {13, 26, 90, 27}, "Sample Rate"},
    {"textLabel2", "QLabel", "groupBox3", {13, 68, 90, 27}, "Clock source"},
    {"sampleRate", "QComboBox", "groupBox3", {195, 26, 130, 27}, ""},
    {"clockSource", "QComboBox", "groupBox3", {195, 68, 130, 27}, "Internal (Mac)"},
    {"okButton", "QPushButton", "Preferences", {270, 140, 80, 32}, "Done"},
};

QString textOf(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
    return {};
}

TEST(PreferencesForm, HasItsFixedSizeWidgetsGeometryAndTexts) {
    Preferences form;
    EXPECT_EQ(form.objectName(), "Preferences");
    EXPECT_EQ(form.windowTitle(), "Preferences");
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.minimumSize(), QSize(360, 180));
    EXPECT_EQ(form.maximumSize(), QSize(360, 180));
    EXPECT_EQ(form.baseSize(), QSize(360, 180));
    EXPECT_EQ(form.size(), QSize(360, 180));
    EXPECT_EQ(form.font().family(), "Lucida Grande");
    for (const WidgetRow& row : kPreferencesWidgets) {
        auto* widget = form.findChild<QWidget*>(row.name);
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), row.parent) << row.name;
        EXPECT_EQ(widget->geometry(), row.geometry) << row.name;
        EXPECT_EQ(textOf(widget), row.text) << row.name;
        EXPECT_EQ(widget->font().family(), "Lucida Grande") << row.name;
    }
    EXPECT_FALSE(form.sampleRate->isEditable());
    EXPECT_FALSE(form.clockSource->isEditable());
    EXPECT_EQ(form.clockSource->count(), 1);
    form.show();
    form.okButton->click();
    EXPECT_FALSE(form.isVisible());
}

class PreferencesFixture : public MainMenuFixture {
protected:
    PreferencesImplementation& preferences() { return *mainMenu->preferencesImplementation(); }
    Preferences& form() { return *mainMenu->preferences(); }
    static std::vector<std::string> itemsOf(const QComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
        return items;
    }
};

struct RatesCase {
    const char* name;
    std::vector<UInt32> available;
    UInt32 running;
    std::vector<std::string> offered;
    std::string selected;
    CallLog rateChanges;
};

class OfferedRates : public PreferencesFixture, public ::testing::WithParamInterface<RatesCase> {};

TEST_P(OfferedRates, FollowTheNetworkAndARateNotOfferedGivesWayToTheFirst) {
    bus0->rates = GetParam().available;
    container();  // starts the network at 44100
    bus0->sampleRate = GetParam().running;
    build();
    EXPECT_EQ(itemsOf(form().sampleRate), GetParam().offered);
    EXPECT_EQ(form().sampleRate->currentText().toStdString(), GetParam().selected);
    EXPECT_EQ(entriesStartingWith(log, {"bus0 setSampleRate 48000", "bus0 setSampleRate 88200"}),
              GetParam().rateChanges);
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, OfferedRates,
    ::testing::Values(RatesCase{"EmptyListOffersAllFour", {}, 88200, {"44100", "48000", "88200", "96000"}, "88200", {}},
                      RatesCase{"TwoRatesOfferThoseTwo", {48000, 96000}, 96000, {"48000", "96000"}, "96000", {}},
                      // The first rate is the stored choice already: nothing is applied.
                      RatesCase{"ARateNotOfferedAtTheStartIsLeft", {48000, 96000}, 44100, {"48000", "96000"}, "48000",
                                {}}),
    [](const ::testing::TestParamInfo<RatesCase>& param) { return std::string(param.param.name); });

// The devices connected decide: a rate is offered when every one of them runs at it; a device that is not connected,
// or that names no rate, restricts nothing. With none connected the network's list is every rate a device runs at.
// A device runs at the rate it runs at, listed or not (a WV9 that is the word-clock master lists 44.1 kHz alone).
struct DevicesCase {
    const char* name;
    std::vector<UInt32> ratesOfA;
    bool aConnected;
    std::vector<UInt32> ratesOfB;
    bool bConnected;
    std::vector<std::string> offered;
    UInt32 aRunsAt = 0;  // 0: the first rate it lists
};

class OfferedByTheConnectedDevices : public PreferencesFixture, public ::testing::WithParamInterface<DevicesCase> {};

TEST_P(OfferedByTheConnectedDevices, OfferWhatTheyAllRunAt) {
    const DevicesCase& c = GetParam();
    FakeDevice& deviceB = bus0->addDevice("B", kGuidB);
    for (auto [device, rates, connected] : {std::tuple{deviceA, c.ratesOfA, c.aConnected},
                                           std::tuple{&deviceB, c.ratesOfB, c.bConnected}}) {
        device->sampleRates = rates;
        if (!rates.empty()) device->sampleRate = rates.front();
        device->connectedOverride = true;
        device->connected = connected;
    }
    if (c.aRunsAt != 0) deviceA->sampleRate = c.aRunsAt;
    bus0->rates = {44100, 88200};  // the network's list: what its devices run at
    build();
    EXPECT_EQ(itemsOf(form().sampleRate), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, OfferedByTheConnectedDevices,
    ::testing::Values(
        DevicesCase{"ADeviceNotConnectedRestrictsNothing", {44100, 48000, 96000}, true, {44100}, false,
                    {"44100", "48000", "96000"}},
        DevicesCase{"TwoConnectedOfferWhatBothRunAt", {96000, 48000}, true, {44100, 48000}, true, {"48000"}},
        DevicesCase{"ADeviceNamingNoRateRestrictsNothing", {}, true, {44100, 96000}, true, {"44100", "96000"}},
        DevicesCase{"NoneConnectedOffersTheNetworksList", {48000}, false, {96000}, false, {"44100", "88200"}},
        DevicesCase{"ADeviceOffersTheRateItRunsAtUnlisted", {44100}, true, {44100, 48000}, true, {"44100", "48000"},
                    48000}),
    [](const ::testing::TestParamInfo<DevicesCase>& param) { return std::string(param.param.name); });

TEST_F(PreferencesFixture, ARateNoLongerOfferedGivesWayToTheFirstOffered) {
    bus0->rates = {48000, 96000};
    container();
    bus0->sampleRate = 96000;
    build();
    startLogging();
    bus0->sampleRate = 44100;
    bus0->busChange.raiseEvent();
    EXPECT_EQ(entriesStartingWith(log, {"bus0 setSampleRate"}), CallLog{"bus0 setSampleRate 48000"});
    EXPECT_EQ(form().sampleRate->currentText(), "48000");
}

TEST_F(PreferencesFixture, ChoosingARateSetsItAndChoosingItAgainDoesNothing) {
    build();
    startLogging();
    emit form().sampleRate->activated(3);
    emit form().sampleRate->activated(3);
    EXPECT_EQ(entriesStartingWith(log, {"bus0 setSampleRate"}), CallLog{"bus0 setSampleRate 96000"});
}

TEST_F(PreferencesFixture, TheSecondClockItemMakesTheFirstDeviceTheMaster) {
    FakeDevice& deviceB = bus0->addDevice("B", kGuidB);
    build();
    EXPECT_EQ(itemsOf(form().clockSource), (std::vector<std::string>{"Internal (Mac)", "External"}));
    EXPECT_EQ(form().clockSource->currentIndex(), 0);
    EXPECT_EQ(preferences().clockSources(),
              (std::map<int, VelmorTarn::ITarnDevice*>{{0, computer}, {1, deviceA}, {2, &deviceB}}));
    startLogging();
    emit form().clockSource->activated(0);
    EXPECT_EQ(entriesStartingWith(log, {"A WordClockMaster", "B WordClockMaster"}), CallLog{});
    emit form().clockSource->activated(1);
    EXPECT_EQ(container().getClockMaster(), deviceA);
    EXPECT_EQ(entriesStartingWith(log, {"A WordClockMaster", "B WordClockMaster"}),
              (CallLog{"A WordClockMaster=On", "B WordClockMaster=On"}));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(PreferencesFixture, ADeviceOfTheHiddenModelAddsNoClockItem) {
    deviceA->modelID = 0x10000F;
    build();
    EXPECT_EQ(itemsOf(form().clockSource), std::vector<std::string>{"Internal (Mac)"});
    EXPECT_EQ(preferences().clockSources().size(), 1u);
}

TEST_F(PreferencesFixture, AFailingClockChangeIsReportedAndKeepsTheChoice) {
    build();
    deviceA->failingHALProperty = "WordClockMaster";
    emit form().clockSource->activated(1);
    EXPECT_EQ(warnings(), (std::vector<Warning>{{"Failed to set clock source",
                                                 "Failed to set the selected device as the clock source: "
                                                 "unknown error."}}));
    closeWarnings();
    // The stored choice is still the computer: the same item tries again.
    emit form().clockSource->activated(1);
    EXPECT_EQ(warnings().size(), 1u);
}

// A loaded multi-device preset locks both lists, and a note in the form's free room, left of "Done", says why and
// how to change them; the lock follows the preset: a device disconnected from all withdraws it, and the open form
// shows the lists free again, without the note. A template names no preset: the note says the template.
TEST_F(PreferencesFixture, TheLockFollowsThePresetAndANoteSaysWhy) {
    struct Case {
        const char* what;
        const char* presetName;
        const char* by;
    };
    const Case cases[] = {{"a preset", "Studio 48000", "The preset \"Studio 48000\""},
                          {"a template", "", "The template loaded"}};
    build();
    form().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus0->metadata.items.clear();
        bus0->metadata.add(std::string("<Preset><Multidevice>1</Multidevice><PresetName>") + c.presetName +
                               "</PresetName></Preset>",
                           CTarnBusContainer::c_applicationID);
        container().setMetadata();
        container().presetValid();
        EXPECT_FALSE(form().sampleRate->isEnabled());
        EXPECT_FALSE(form().clockSource->isEnabled());
        const auto* note = form().findChild<QLabel*>("presetNote");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(), std::string(c.by) + " sets the sample rate and clock source. To "
                                                                  "change them, choose Devices > Disconnect all.");
        // Shown whole, in the form, beside its button and below its lists.
        EXPECT_LE(note->heightForWidth(note->width()), note->height());
        EXPECT_TRUE(form().rect().contains(note->geometry()));
        EXPECT_FALSE(note->geometry().intersects(form().okButton->geometry()));
        EXPECT_FALSE(note->geometry().intersects(form().groupBox3->geometry()));

        container().disconnectFromAll(deviceA, container().streamingDriver());
        EXPECT_TRUE(form().sampleRate->isEnabled());
        EXPECT_TRUE(form().clockSource->isEnabled());
        EXPECT_FALSE(note->isVisible());
    }
}

TEST_F(PreferencesFixture, ABusChangeRefillsTheForm) {
    build();
    bus0->addDevice("B", kGuidB);
    bus0->rates = {44100};
    bus0->busChange.raiseEvent();
    EXPECT_EQ(itemsOf(form().sampleRate), std::vector<std::string>{"44100"});
    EXPECT_EQ(preferences().clockSources().size(), 3u);
}

}  // namespace
}  // namespace tarn_test
