// The restorer's device phase on a fake bus: which live device each device of the file pairs with, what a
// restored device is told, placeholders for missing devices, substitution by a spare device of the same
// model, the bus's sample rate and device order, and what is left after a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ApplicableConfiguration.h"
#include "DeviceMetadataHelper.h"
#include "RestoreNetwork.h"
#include "Restorer.h"

using namespace tarn_test;

namespace {

using Log = std::vector<std::string>;
using Guids = std::vector<UInt64>;

constexpr UInt64 kDesk = 0x0001F2FFFE000011ull;
constexpr UInt64 kRack = 0x0001F2FFFE000012ull;
constexpr UInt64 kSpare = 0x0001F2FFFE000031ull;
constexpr UInt64 kMissing = 0x0001F2FFFE000099ull;
constexpr UInt64 kAlsoMissing = 0x0001F2FFFE000098ull;

// The service's metadata item that carries a device's selected channels.
void addSelectedChannels(TarnDeviceRead& device, const std::string& input, const std::string& output) {
    const std::string text = "<tCMS><Device><selInputChannels>" + input + "</selInputChannels><selOutputChannels>" +
                             output + "</selOutputChannels></Device></tCMS>";
    device.m_metadataContainer->addMetadata({text.begin(), text.end()}, DeviceMetadataHelper::metadataInfo());
}

std::vector<std::string> itemTexts(VelmorTarn::ITarnObject& object) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    object.getMetadataContainer()->getData(items, {});
    std::vector<std::string> texts;
    for (VelmorTarn::ITarnOpaqueMetadata* item : items) {
        QString text;
        item->getDataAsString(text);
        texts.push_back(text.toStdString());
    }
    return texts;
}

// A template restore of the file's devices onto spares: the spares that stand in for the saved devices are
// standIns (in the file's order), and the pairing of the file's text leaves exactly the other spares as they are.
// Returns the spares left as they are.
Guids expectStandIns(ReadNetwork& file, RestoreBusManager& bus, const std::vector<TarnDeviceRead*>& saved,
                     const Guids& spares, const Guids& standIns) {
    Guids left;
    for (VelmorTarn::ITarnDevice* device : Restorer::devicesLeftAsTheyAre(file.bus(), &bus, true)) {
        if (!device->isStreamingDriver()) left.push_back(device->getGUID());
    }
    Guids expectedLeft;
    for (UInt64 guid : spares) {
        if (std::find(standIns.begin(), standIns.end(), guid) == standIns.end()) expectedLeft.push_back(guid);
    }
    EXPECT_EQ(left, expectedLeft);

    Restorer restorer;
    restorer.m_substitute = true;
    restorer.m_keepPlaceholders = true;
    EXPECT_EQ(failureOf([&] { restorer.restoreBusMgr(file.bus(), &bus); }), 0);
    Guids stoodIn;
    for (const TarnDeviceRead* device : saved) stoodIn.push_back(device->m_guid);
    EXPECT_EQ(stoodIn, standIns);
    return left;
}

class RestorerDevicePhase : public ::testing::Test {
protected:
    // The device phase alone.
    ETarnCode restoreDevices() {
        return failureOf([&] { restorer.restoreBusMgr(file.bus(), &bus); });
    }
    // The whole restore, connections included.
    ETarnCode restoreAll() {
        return failureOf([&] {
            std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
            restorer.restore(file.configuration(), busManagers);
        });
    }

    RestoreBusManager bus;
    ReadNetwork file;
    Restorer restorer;
};

TEST_F(RestorerDevicePhase, AMatchedDeviceTakesTheFilesRateChannelsPlugNamesAndMetadata) {
    RestoreTestDevice& desk = bus.addDevice(kDesk);
    RestoreTestDevice& rack = bus.addDevice(kRack);
    TarnDeviceRead& savedDesk = file.addDevice(kDesk, 44100);
    addSelectedChannels(savedDesk, "3", "c");
    TarnPlugRead& savedOut = file.addPlugOf(savedDesk, desk, kOut, kPlugTypeAudio, 1);
    savedOut.m_metadataContainer->addMetadata({'p'}, {});
    TarnPlugRead& savedIn = file.addPlugOf(savedDesk, desk, kIn, kPlugTypeMIDI, 0);
    file.addDevice(kRack, 44100);  // without the service's item
    file.bus()->m_metadataContainer->addMetadata({'b'}, {});

    ASSERT_EQ(restoreDevices(), 0);

    // Stopped, set to the file's rate on every stream, masks from the metadata, input started again.
    EXPECT_EQ(desk.fake().log(), (Log{"Stop(in)", "Stop(out)", "Stop(out)", "Stop(in)", "SetSFC(out,0,44100)",
                                      "SetSFC(in,0,44100)", "SetSFC(out,0,44100)", "SetSFC(in,0,44100)",
                                      "SetHALProperty(selInputChanMask=3)", "SetHALProperty(selOutputChanMask=c)",
                                      "Start(in)"}));
    EXPECT_EQ(rack.fake().log({"SetHALProperty"}),
              (Log{"SetHALProperty(selInputChanMask=)", "SetHALProperty(selOutputChanMask=)"}));
    EXPECT_TRUE(desk.inputRunning());
    EXPECT_FALSE(desk.outputRunning());

    // The plugs the file names take its endpoint ids, names and metadata; the others keep theirs.
    EXPECT_EQ(desk.at(kOut, kPlugTypeAudio, 1)->getUniqueStreamEndpointId(), savedOut.m_uniqueStreamEndpointID);
    EXPECT_EQ(desk.at(kOut, kPlugTypeAudio, 1)->getNickName(), savedOut.m_plugName);
    EXPECT_EQ(itemTexts(*desk.at(kOut, kPlugTypeAudio, 1)), (std::vector<std::string>{"p"}));
    EXPECT_EQ(desk.at(kIn, kPlugTypeMIDI, 0)->getUniqueStreamEndpointId(), savedIn.m_uniqueStreamEndpointID);
    EXPECT_NE(desk.at(kOut, kPlugTypeAudio, 0)->getUniqueStreamEndpointId(), savedOut.m_uniqueStreamEndpointID);
    EXPECT_NE(desk.at(kOut, kPlugTypeAudio, 0)->getNickName(), savedOut.m_plugName);
    EXPECT_EQ(itemTexts(desk).size(), 1u);
    EXPECT_EQ(savedDesk.m_metadataContainer, nullptr);

    // The bus takes the file's name, metadata, the first device's rate and the file's device order.
    EXPECT_EQ(bus.nickname, "Studio");
    EXPECT_EQ(itemTexts(bus), (std::vector<std::string>{"b"}));
    EXPECT_EQ(bus.sampleRate, 44100u);
    EXPECT_EQ(bus.orderGuids(), (Guids{kDesk, kRack}));
    EXPECT_TRUE(bus.placeholders.empty());
}

TEST_F(RestorerDevicePhase, TheDeviceStartsItsOutputOnlyWhenTheFileConnectsOneOfItsOutputs) {
    RestoreTestDevice& desk = bus.addDevice(kDesk);
    RestoreTestDevice& rack = bus.addDevice(kRack);
    TarnDeviceRead& savedDesk = file.addDevice(kDesk);
    TarnDeviceRead& savedRack = file.addDevice(kRack);
    ReadNetwork::patch(file.addPlugOf(savedDesk, desk, kOut, kPlugTypeWordClock, 0),
                       file.addPlugOf(savedRack, rack, kIn, kPlugTypeWordClock, 0));

    ASSERT_EQ(restoreDevices(), 0);
    EXPECT_TRUE(desk.outputRunning());
    EXPECT_FALSE(rack.outputRunning());
    EXPECT_TRUE(rack.inputRunning());
}

TEST_F(RestorerDevicePhase, TheFilesComputerPairsWithTheStreamingDriverWhateverItsGuid) {
    TarnDeviceRead& savedComputer = file.addComputer();
    TarnPlugRead& savedClockIn = file.addPlug(savedComputer, kIn, kPlugTypeWordClock);
    bus.computerFake->clearLog();

    ASSERT_EQ(restoreDevices(), 0);

    const std::vector<VelmorTarn::ITarnPlug*> clockIns = bus.computerPlugs(kIn, kPlugTypeWordClock);
    ASSERT_EQ(clockIns.size(), 1u);
    EXPECT_EQ(clockIns[0]->getUniqueStreamEndpointId(), savedClockIn.m_uniqueStreamEndpointID);
    // The file's rate, but no selected channels for the streaming driver; the order names the computer by its
    // own GUID.
    EXPECT_EQ(bus.computerFake->log(), (Log{"Stop(in)", "Stop(out)", "Stop(out)", "Stop(in)", "Start(in)"}));
    EXPECT_EQ(bus.orderGuids(), (Guids{bus.computer->getGUID()}));
}

TEST_F(RestorerDevicePhase, AMissingDeviceFailsWith1019UnlessPlaceholdersMayStay) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "placeholders kept" : "placeholders not kept");
        RestoreBusManager caseBus;
        caseBus.sampleRate = 96000;
        RestoreTestDevice& desk = caseBus.addDevice(kDesk);
        desk.fake().halProperties["ActualSFC"] = "44100";  // the rate it will run at
        ReadNetwork caseFile;
        caseFile.addDevice(kMissing, 44100);
        TarnDeviceRead& savedDesk = caseFile.addDevice(kDesk, 44100);
        TarnPlugRead& savedOut = caseFile.addPlugOf(savedDesk, desk, kOut, kPlugTypeAudio, 0);
        const int placeholdersBefore = livingPlaceholderObjects();

        Restorer caseRestorer;
        caseRestorer.m_keepPlaceholders = keep;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers{&caseBus};
        const ETarnCode failure = failureOf([&] { caseRestorer.restore(caseFile.configuration(), busManagers); });

        // The devices that are there are restored either way.
        EXPECT_EQ(desk.at(kOut, kPlugTypeAudio, 0)->getUniqueStreamEndpointId(), savedOut.m_uniqueStreamEndpointID);
        if (keep) {
            EXPECT_EQ(failure, 0);
            EXPECT_EQ(caseBus.placeholderGuids(), (Guids{kMissing}));
            EXPECT_EQ(caseBus.orderGuids(), (Guids{kMissing, kDesk}));
            EXPECT_EQ(caseBus.sampleRate, 44100u);
        } else {
            EXPECT_EQ(failure, 1019);
            EXPECT_TRUE(caseBus.placeholders.empty());
            EXPECT_EQ(caseBus.order, nullptr);
            EXPECT_EQ(caseBus.sampleRate, 96000u);
            EXPECT_EQ(livingPlaceholderObjects(), placeholdersBefore);
        }
    }
}

TEST_F(RestorerDevicePhase, OfTwoDevicesOfTheFileWithOneGuidTheFirstClaimsTheLiveDevice) {
    RestoreTestDevice& desk = bus.addDevice(kDesk);
    TarnDeviceRead& first = file.addDevice(kDesk);
    TarnPlugRead& firstOut = file.addPlugOf(first, desk, kOut, kPlugTypeAudio, 0);
    TarnDeviceRead& second = file.addDevice(kDesk);
    file.addPlugOf(second, desk, kOut, kPlugTypeAudio, 0);

    EXPECT_EQ(restoreDevices(), 1019);

    restorer.m_keepPlaceholders = true;
    ASSERT_EQ(restoreDevices(), 0);
    EXPECT_EQ(desk.at(kOut, kPlugTypeAudio, 0)->getUniqueStreamEndpointId(), firstOut.m_uniqueStreamEndpointID);
    EXPECT_EQ(bus.placeholderGuids(), (Guids{kDesk}));
}

TEST_F(RestorerDevicePhase, ARestoreReplacesThePlaceholdersOfTheLastOne) {
    file.addDevice(kMissing);
    restorer.m_keepPlaceholders = true;
    ASSERT_EQ(restoreDevices(), 0);
    const int placeholders = livingPlaceholderObjects();

    Restorer again;
    again.m_keepPlaceholders = true;
    ASSERT_EQ(failureOf([&] { again.restoreBusMgr(file.bus(), &bus); }), 0);
    EXPECT_EQ(bus.placeholderGuids(), (Guids{kMissing}));
    EXPECT_EQ(livingPlaceholderObjects(), placeholders);
}

TEST_F(RestorerDevicePhase, ALaterMissingDeviceOfTheFileGetsTheFirstPickOfTheSpares) {
    RestoreTestDevice& spare = bus.addDevice(kSpare);
    file.addDevice(kAlsoMissing, 48000);
    TarnDeviceRead& later = file.addDevice(kMissing, 44100);
    TarnPlugRead& laterOut = file.addPlugOf(later, spare, kOut, kPlugTypeAudio, 1);
    TarnPlugRead& laterClock = file.addPlugOf(later, spare, kIn, kPlugTypeWordClock, 0);
    later.m_metadataContainer->addMetadata({'d'}, {});
    addSelectedChannels(later, "1", "2");
    restorer.m_substitute = true;
    restorer.m_keepPlaceholders = true;

    ASSERT_EQ(restoreDevices(), 0);

    EXPECT_EQ(bus.placeholderGuids(), (Guids{kAlsoMissing}));
    // The spare stands in the saved order under its own GUID, and the file's device now names it.
    EXPECT_EQ(bus.orderGuids(), (Guids{kAlsoMissing, kSpare}));
    EXPECT_EQ(later.m_guid, kSpare);
    // It takes the missing device's rate, channels, metadata and plug settings.
    EXPECT_EQ(spare.fake().log({"SetSFC", "SetHALProperty", "Start"}),
              (Log{"SetSFC(out,0,44100)", "SetSFC(in,0,44100)", "SetSFC(out,0,44100)", "SetSFC(in,0,44100)",
                   "SetHALProperty(selInputChanMask=1)", "SetHALProperty(selOutputChanMask=2)", "Start(in)"}));
    EXPECT_EQ(itemTexts(spare).size(), 2u);
    EXPECT_EQ(spare.at(kOut, kPlugTypeAudio, 1)->getUniqueStreamEndpointId(), laterOut.m_uniqueStreamEndpointID);
    EXPECT_EQ(spare.at(kOut, kPlugTypeAudio, 1)->getNickName(), laterOut.m_plugName);
    EXPECT_EQ(spare.at(kIn, kPlugTypeWordClock, 0)->getUniqueStreamEndpointId(),
              laterClock.m_uniqueStreamEndpointID);

    // Without keeping placeholders the one left fails the restore; without substitution both are left.
    for (bool substitute : {true, false}) {
        ReadNetwork again;
        again.addDevice(kAlsoMissing);
        again.addDevice(kMissing);
        Restorer next;
        next.m_substitute = substitute;
        next.m_keepPlaceholders = !substitute;
        EXPECT_EQ(failureOf([&] { next.restoreBusMgr(again.bus(), &bus); }), substitute ? 1019 : 0);
    }
    EXPECT_EQ(bus.placeholderGuids(), (Guids{kAlsoMissing, kMissing}));
}

TEST_F(RestorerDevicePhase, ASpareMustBeOfTheSameVendorAndModelAndSharedModelIdsMustAgreeOnTheModelName) {
    constexpr TransporterModelID kShared = {kVelmor, kModelIDSharedByModels};
    struct Case {
        const char* what;
        TransporterModelID saved;
        std::string savedName;
        TransporterModelID spare;
        std::string spareName;
        bool substituted;
    };
    const Case cases[] = {
        {"same model", {kVelmor, kQD4}, "QD4", {kVelmor, kQD4}, "QD4 rev B", true},
        {"other model", {kVelmor, kQD4}, "QD4", {kVelmor, 0xF00008}, "QD4", false},
        {"other vendor", {kVelmor, kQD4}, "QD4", {0x4C7E16, kQD4}, "QD4", false},
        {"shared id, same name", kShared, "WV9", kShared, "WV9", true},
        {"shared id, other name", kShared, "WV9", kShared, "WV9 Pro", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        caseBus.addDevice(kSpare, c.spare, c.spareName);
        ReadNetwork caseFile;
        caseFile.addDevice(kMissing, 48000, c.saved, c.savedName);
        Restorer caseRestorer;
        caseRestorer.m_substitute = true;
        caseRestorer.m_keepPlaceholders = true;
        ASSERT_EQ(failureOf([&] { caseRestorer.restoreBusMgr(caseFile.bus(), &caseBus); }), 0);
        EXPECT_EQ(caseBus.placeholders.empty(), c.substituted);
        EXPECT_EQ(caseBus.orderGuids(), (Guids{c.substituted ? kSpare : kMissing}));
    }
}

// The pairing asked of the enabler before a restore (which devices of the bus a configuration leaves as they are)
// is the restore's own: the devices it answers are those the restore then does not touch, and asking changes
// nothing.
TEST_F(RestorerDevicePhase, TheDevicesLeftAsTheyAreAreThoseTheRestoreDoesNotTouch) {
    constexpr TransporterModelID kShared = {kVelmor, kModelIDSharedByModels};
    struct Device {
        UInt64 guid;
        TransporterModelID model;
        std::string name;
    };
    struct Case {
        const char* what;
        std::vector<Device> live;
        std::vector<Device> saved;
        bool substitute;
        Guids left;
    };
    const Device desk{kDesk, {kVelmor, kQD4}, "QD4"};
    const Device rack{kRack, {kVelmor, kQD4}, "QD4"};
    const Device spare{kSpare, {kVelmor, kQD4}, "QD4"};
    const Device missing{kMissing, {kVelmor, kQD4}, "QD4"};
    const Case cases[] = {
        {"every device by its GUID", {desk, rack}, {desk, rack}, true, {}},
        {"devices the file does not name", {desk, rack, spare}, {desk}, true, {kRack, kSpare}},
        // The first spare of the model, in the bus's order, stands in for the missing device.
        {"a spare stands in for a missing device", {desk, rack, spare}, {desk, missing}, true, {kSpare}},
        {"no spare stands in without substitution", {desk, rack, spare}, {desk, missing}, false, {kRack, kSpare}},
        // Of two devices of a shared model id, only the one of the missing device's model name stands in, though
        // the other comes first.
        {"a shared model id stands in by name only",
         {desk, {kRack, kShared, "WV9 Pro"}, {kSpare, kShared, "WV9"}},
         {desk, {kMissing, kShared, "WV9"}}, true, {kRack}},
        {"another model does not stand in", {desk, {kSpare, {kVelmor, 0xF00008}, "QD4"}}, {desk, missing}, true,
         {kSpare}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        for (const Device& d : c.live) caseBus.addDevice(d.guid, d.model, d.name);
        ReadNetwork caseFile;
        for (const Device& d : c.saved) caseFile.addDevice(d.guid, 48000, d.model, d.name);

        Guids left;
        for (VelmorTarn::ITarnDevice* device : Restorer::devicesLeftAsTheyAre(caseFile.bus(), &caseBus, c.substitute)) {
            if (!device->isStreamingDriver()) left.push_back(device->getGUID());
        }
        EXPECT_EQ(left, c.left);
        for (const auto& device : caseBus.devices) EXPECT_EQ(device->fake().log(), Log{}) << "asking changed it";

        Restorer caseRestorer;
        caseRestorer.m_substitute = c.substitute;
        caseRestorer.m_keepPlaceholders = true;
        ASSERT_EQ(failureOf([&] { caseRestorer.restoreBusMgr(caseFile.bus(), &caseBus); }), 0);
        Guids untouched;
        for (const auto& device : caseBus.devices) {
            if (device->fake().log().empty()) untouched.push_back(device->getGUID());
        }
        EXPECT_EQ(untouched, c.left);
    }
}

// The same pairing asked with the text of a file, as the applications ask it, over every bus manager they hold: the
// file's first bus pairs with the first bus manager, as a restore applies it, and a restore leaves every device of
// another bus manager, and every device when the file has no bus, as it is.
TEST_F(RestorerDevicePhase, ThePairingOfAFilesTextCoversTheDevicesOfEveryBusManager) {
    RestoreBusManager second;
    bus.addDevice(kDesk);
    bus.addDevice(kRack);
    second.addDevice(kSpare);
    const std::string hals = R"(<HALs><Transporter halID="{t}"><DeviceTransporter><NodeApplication/>)"
                             R"(<NodeController><NodeControlPlugProfile profileSampleRate="48000"/></NodeController>)"
                             R"(</DeviceTransporter></Transporter></HALs>)";
    const std::string deskOnly =
        R"(<?xml version="1.0" encoding="utf-8"?><TarnConfiguration schemaVersion="1"><IEEE1394Network>)"
        R"(<IEEE1394Bus busName="Studio"><IEEE1394Device GUID="1f2fffe000011"><TarnDevice><MetadataContainer/>)"
        R"(<TarnTransporter associatedDeviceTransporter="{t}"/></TarnDevice></IEEE1394Device></IEEE1394Bus>)"
        R"(</IEEE1394Network>)" + hals + "<Connections/></TarnConfiguration>";
    const std::string noBus = R"(<?xml version="1.0" encoding="utf-8"?><TarnConfiguration schemaVersion="1">)"
                              R"(<IEEE1394Network/>)" + hals + "<Connections/></TarnConfiguration>";
    struct Case {
        const char* what;
        std::string text;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers;
        Guids left;
    };
    const Case cases[] = {
        {"the file's bus onto the first bus manager", deskOnly, {&bus, &second}, {kRack, kSpare}},
        {"one bus manager", deskOnly, {&bus}, {kRack}},
        {"a file without a bus", noBus, {&bus, &second}, {kDesk, kRack, kSpare}},
        {"no bus manager", deskOnly, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        ASSERT_TRUE(VelmorTarn::isApplicableConfiguration(c.text, why)) << why;
        const std::optional<VelmorTarn::BusDevicePairing> pairing =
            VelmorTarn::pairingWithTheBus(c.text, c.busManagers, true);
        ASSERT_TRUE(pairing.has_value());
        EXPECT_EQ(pairing->leftAsTheyAre, c.left);
        EXPECT_EQ(pairing->joinedToTheComputer, Guids{});
    }
    EXPECT_FALSE(VelmorTarn::pairingWithTheBus("<Mixer/>", {&bus, &second}, true).has_value());
}

// Where the bus has more spares of a model than the file has places for, a place goes first to a spare that says it
// runs at the rate of the file's device (by the rates it tells, else by those it lists), though another comes
// first on the bus; the spare that cannot is left as it is. Without such a spare the first one takes the place.
// Asking and restoring agree.
TEST_F(RestorerDevicePhase, ASpareThatSaysItRunsAtTheFilesRateIsPreferred) {
    struct Spare {
        UInt64 guid;
        std::string told;           // SupportedSFCList; empty: the device does not tell
        std::vector<UInt32> listed;  // the rates its streams list
    };
    struct Case {
        const char* what;
        std::vector<Spare> spares;
        std::vector<UInt32> savedRates;  // one missing device of the file per rate, in the file's order
        Guids standIns;                  // per device of the file, the spare that stands in for it
    };
    const std::vector<UInt32> all = {44100, 48000, 88200, 96000};
    const std::vector<UInt32> single = {44100, 48000};
    const Case cases[] = {
        {"the first spare tells rates without it", {{kDesk, "44100,48000", all}, {kRack, "", all}}, {96000},
         {kRack}},
        {"the first spare lists rates without it", {{kDesk, "", single}, {kRack, "", all}}, {96000}, {kRack}},
        {"what a spare tells goes before what it lists", {{kDesk, "44100,48000,88200,96000", single},
                                                          {kRack, "44100,48000", all}}, {96000}, {kDesk}},
        {"no spare says it runs at the rate", {{kDesk, "44100,48000", all}, {kRack, "44100,48000", all}}, {96000},
         {kDesk}},
        {"a device saved without a rate", {{kDesk, "44100,48000", single}, {kRack, "", all}}, {0}, {kDesk}},
        // The later device of the file still picks first, among the spares that run at its rate.
        {"two places, one spare runs at both rates", {{kDesk, "44100,48000", single}, {kRack, "", all}},
         {96000, 48000}, {kRack, kDesk}},
        {"two places, one spare runs at the earlier place's rate only",
         {{kDesk, "44100,48000", single}, {kRack, "", all}}, {48000, 96000}, {kDesk, kRack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        for (const Spare& spare : c.spares) {
            RestoreTestDevice& device = caseBus.addDevice(spare.guid);
            for (bool input : {false, true}) device.fake().stream(input, 0).sfcList = spare.listed;
            if (!spare.told.empty()) device.fake().halProperties["SupportedSFCList"] = spare.told;
        }
        ReadNetwork caseFile;
        std::vector<TarnDeviceRead*> saved;
        UInt64 missing = kMissing;
        for (UInt32 rate : c.savedRates) saved.push_back(&caseFile.addDevice(missing++, rate));

        Guids spareGuids;
        for (const Spare& spare : c.spares) spareGuids.push_back(spare.guid);
        const Guids left = expectStandIns(caseFile, caseBus, saved, spareGuids, c.standIns);
        for (const auto& device : caseBus.devices) {
            const bool leftOut = std::find(left.begin(), left.end(), device->getGUID()) != left.end();
            EXPECT_EQ(device->fake().log().empty(), leftOut) << std::hex << device->getGUID();
        }
    }
}

// A template saved without its devices' GUIDs (the patchbay writes "ffffffffffffff" for each) still names them: such
// a place goes first to the spare that answers to the model name and the nickname the file gives its device, then
// to one of that model name alone, and only then to the first spare of the model on the bus, every place choosing a
// spare it names before any takes another. So two test devices of one model id told apart by their model names, or
// two devices of one model told apart by their users' names, each get the place saved from them, whichever comes
// first on the bus. The rate still goes first: a named spare that cannot run at the file's rate does not take its
// place from one that can. A place of a GUID (a preset made on another network) takes the first spare, names or
// not. Asking and restoring agree.
TEST_F(RestorerDevicePhase, ATemplatesPlaceGoesFirstToTheSpareThatAnswersToTheNamesTheFileGivesItsDevice) {
    constexpr TransporterModelID kTestModel = {kVelmor, 0xF0FF};
    constexpr UInt64 kNamedByItsNames = 0x00FFFFFFFFFFFFFFull;
    struct Named {
        std::string model;
        std::string nickname;
        std::string told = {};  // SupportedSFCList; empty: the device does not tell
    };
    struct Case {
        const char* what;
        std::vector<Named> spares;  // on the bus in this order
        std::vector<Named> places;  // the file's devices, in the file's order
        UInt32 rate;
        std::vector<std::size_t> standIns;  // per place, the spare that stands in for it
        UInt64 savedGuid = kNamedByItsNames;
    };
    const Named metronome{"Metronome", "Metronome"};
    const Named sampler{"Old Sampler", "Old Sampler"};
    const Named talkback{"Talkback", "Talkback"};
    const Named click{"Click", "Click"};
    const Named drumRoom{"KSV Device", "Drum Room"};
    const Named synthRack{"KSV Device", "Synth Rack"};
    const Case cases[] = {
        {"model names, in the bus's order", {metronome, sampler}, {metronome, sampler}, 48000, {0, 1}},
        {"model names, in the other order", {sampler, metronome}, {metronome, sampler}, 48000, {1, 0}},
        {"nicknames of one model name", {drumRoom, synthRack}, {drumRoom, synthRack}, 48000, {0, 1}},
        {"the nickname before the model name alone", {metronome, {"Metronome", "Renamed"}},
         {{"Metronome", "Renamed"}}, 48000, {1}},
        {"the model name alone, the nickname changed", {talkback, metronome}, {{"Metronome", "Old name"}}, 48000,
         {1}},
        {"a place naming no spare takes the first left", {metronome, talkback}, {metronome, click}, 48000, {0, 1}},
        {"a named spare that cannot run at the rate",
         {{"KSV Device", "Synth Rack", "44100,48000"}, {"KSV Device", "Drum Room", "44100,48000,88200,96000"}},
         {synthRack}, 96000, {1}},
        {"a place of a GUID takes the first spare", {drumRoom, synthRack}, {synthRack}, 48000, {0}, kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        Guids spareGuids;
        for (const Named& spare : c.spares) {
            const UInt64 guid = kSpare + spareGuids.size();
            RestoreTestDevice& device = caseBus.addDevice(guid, kTestModel, spare.model);
            device.fake().names[VelmorTarn::kNameStringNickName] = spare.nickname;
            if (!spare.told.empty()) device.fake().halProperties["SupportedSFCList"] = spare.told;
            spareGuids.push_back(guid);
        }
        ReadNetwork caseFile;
        std::vector<TarnDeviceRead*> saved;
        for (const Named& place : c.places) {
            saved.push_back(&caseFile.addDevice(c.savedGuid, c.rate, kTestModel, place.model));
            saved.back()->m_nickname = place.nickname;
        }
        Guids expected;
        for (std::size_t index : c.standIns) expected.push_back(spareGuids.at(index));
        expectStandIns(caseFile, caseBus, saved, spareGuids, expected);
    }
}

// A device that refuses a rate its own rate list does not name cannot run at it: it is given its own rate back and
// left as it is (the file's metadata, selection and plug settings not given, in no connection), and the file's
// device stands as a placeholder. A device that names the rate and still refuses it fails the restore, as before. The
// same for the device of the file's GUID and for a spare standing in for a missing one.
TEST_F(RestorerDevicePhase, ADeviceThatCannotRunAtTheFilesRateIsLeftAsItIs) {
    struct Case {
        const char* what;
        bool spare;  // else the device of the file's GUID
        UInt32 rate;
        ETarnCode failure;
    };
    const Case cases[] = {
        {"its own device, a rate it does not list", false, 88200, 0},
        {"a spare, a rate it does not list", true, 88200, 0},
        {"its own device, a rate it lists", false, 96000, 1002},
        {"a spare, a rate it lists", true, 96000, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        const UInt64 liveGuid = c.spare ? kSpare : kDesk;
        RestoreTestDevice& device = caseBus.addDevice(liveGuid);
        RestoreTestDevice& rack = caseBus.addDevice(kRack);
        for (bool input : {false, true}) rack.fake().stream(input, 0).sfcList.push_back(88200);
        rack.fake().halProperties["ActualSFC"] = std::to_string(c.rate);
        device.fake().fail("SetSFC", ioErr, 1);  // the first rate it is given
        ReadNetwork caseFile;
        TarnDeviceRead& saved = caseFile.addDevice(c.spare ? kMissing : kDesk, c.rate);
        addSelectedChannels(saved, "3", "c");
        TarnPlugRead& savedOut = caseFile.addPlugOf(saved, device, kOut, kPlugTypeAudio, 0);
        TarnDeviceRead& savedRack = caseFile.addDevice(kRack, c.rate);
        ReadNetwork::patch(savedOut, caseFile.addPlugOf(savedRack, rack, kIn, kPlugTypeAudio, 0));

        Restorer caseRestorer;
        caseRestorer.m_substitute = c.spare;
        caseRestorer.m_keepPlaceholders = true;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers{&caseBus};
        EXPECT_EQ(failureOf([&] { caseRestorer.restore(caseFile.configuration(), busManagers); }), c.failure);
        if (c.failure != 0) continue;

        // Its own rate back, nothing of the file's, listening as every device the file does not name.
        EXPECT_EQ(device.fake().stream(false, 0).sfc, 48000u);
        EXPECT_EQ(device.fake().log({"SetHALProperty"}), Log{});
        EXPECT_TRUE(itemTexts(device).empty());
        EXPECT_NE(device.at(kOut, kPlugTypeAudio, 0)->getUniqueStreamEndpointId(), savedOut.m_uniqueStreamEndpointID);
        EXPECT_EQ(device.connectionsOf(kOut, kPlugTypeAudio, 0), 0u);
        EXPECT_EQ(rack.connectionsOf(kIn, kPlugTypeAudio, 0), 0u);
        EXPECT_TRUE(device.fake().isRunning(kIn));
        EXPECT_FALSE(device.fake().isRunning(kOut));
        // The file's device is missing; the other device of the file is restored.
        EXPECT_EQ(caseBus.placeholderGuids(), (Guids{saved.m_guid}));
        EXPECT_EQ(rack.fake().stream(false, 0).sfc, c.rate);

        // Without keeping placeholders the restore fails for the rate (1018), naming the device: it is on the bus,
        // not missing. A device of the file that is truly missing beside it still fails as missing (1019).
        for (bool alsoMissing : {false, true}) {
            SCOPED_TRACE(alsoMissing ? "another device missing" : "no device missing");
            ReadNetwork again;
            again.addDevice(c.spare ? kMissing : kDesk, c.rate);
            again.addDevice(kRack, c.rate);
            if (alsoMissing) again.addDevice(kAlsoMissing, c.rate);
            device.fake().fail("SetSFC", ioErr, 1);
            Restorer next;
            next.m_substitute = c.spare;
            EXPECT_EQ(failureOf([&] { next.restoreBusMgr(again.bus(), &caseBus); }), alsoMissing ? 1019 : 1018);
            EXPECT_EQ(caseBus.getIDeviceObject(), alsoMissing ? nullptr : &device);
            caseBus.setIDeviceObject(nullptr);
        }
    }
}

// Asked before a load: the devices a restore pairs that tell the rates they can be set to and lack the file's rate
// for them, with that rate. What a device lists for its streams now does not count (it may lack rates it takes), nor
// does a device of the file without a rate. Asking changes nothing.
TEST_F(RestorerDevicePhase, TheDevicesOffTheRateAreThosePairedThatTellRatesWithoutIt) {
    struct Case {
        const char* what;
        bool spare;  // else the device of the file's GUID
        std::string told;
        std::vector<UInt32> listed;
        UInt32 rate;
        bool off;
    };
    const std::vector<UInt32> all = {44100, 48000, 88200, 96000};
    const std::vector<UInt32> single = {44100, 48000};
    const Case cases[] = {
        {"its own device tells rates without it", false, "44100,48000", all, 96000, true},
        {"a spare tells rates without it", true, "44100,48000", all, 96000, true},
        {"it tells the rate", false, "44100,48000,96000", single, 96000, false},
        {"it lists rates without it and tells none", false, "", single, 96000, false},
        {"the file gives it no rate", true, "44100,48000", all, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        RestoreTestDevice& device = caseBus.addDevice(kDesk);
        for (bool input : {false, true}) device.fake().stream(input, 0).sfcList = c.listed;
        if (!c.told.empty()) device.fake().halProperties["SupportedSFCList"] = c.told;
        ReadNetwork caseFile;
        caseFile.addDevice(c.spare ? kMissing : kDesk, c.rate);
        device.fake().clearLog();

        const auto off = Restorer::devicesOffTheRate(caseFile.bus(), &caseBus, c.spare);
        using Off = std::vector<std::pair<VelmorTarn::ITarnDevice*, UInt32>>;
        EXPECT_EQ(off, c.off ? (Off{{&device, c.rate}}) : Off{});
        EXPECT_EQ(device.fake().log({"SetSFC", "Start", "Stop", "SetHALProperty"}), Log{});
    }
}

// The masks are set from the file's metadata and read back: what the device shows counts, not what it answers to
// the write (some devices answer false to every write). A device that shows another selection keeps its own.
TEST_F(RestorerDevicePhase, ADeviceThatDoesNotShowTheFilesSelectionKeepsItsOwn) {
    struct Case {
        const char* what;
        std::string own;    // the device's input mask before
        std::string saved;  // the file's
        bool writeTaken;    // the device stores what it is given
        Log writes;
    };
    const Case cases[] = {
        {"taken", "ff", "3", true, {"SetHALProperty(selInputChanMask=3)"}},
        {"answered false, shown", "3", "3", false, {"SetHALProperty(selInputChanMask=3)"}},
        {"not shown", "ff", "3", false,
         {"SetHALProperty(selInputChanMask=3)", "SetHALProperty(selInputChanMask=ff)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        RestoreTestDevice& desk = caseBus.addDevice(kDesk);
        desk.fake().halProperties["selInputChanMask"] = c.own;
        if (!c.writeTaken) desk.fake().fail("SetHALProperty", ioErr, 1);
        ReadNetwork caseFile;
        addSelectedChannels(caseFile.addDevice(kDesk), c.saved, "ff");
        Restorer caseRestorer;
        ASSERT_EQ(failureOf([&] { caseRestorer.restoreBusMgr(caseFile.bus(), &caseBus); }), 0);
        Log writes = desk.fake().log({"SetHALProperty"});
        writes.pop_back();  // the output mask
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(desk.fake().halProperties["selInputChanMask"], c.writeTaken ? c.saved : c.own);
    }
}

TEST_F(RestorerDevicePhase, ARateOf0IsSentToNoDeviceAndLeavesTheBusRate) {
    // A device with MIDI plugs only saves no rate.
    RestoreTestDevice& desk = bus.addDevice(kDesk);
    RestoreTestDevice& spare = bus.addDevice(kSpare);
    bus.sampleRate = 96000;
    file.addDevice(kDesk, 0);
    file.addDevice(kMissing, 0);
    restorer.m_substitute = true;

    ASSERT_EQ(restoreDevices(), 0);
    EXPECT_EQ(desk.fake().count("SetSFC"), 0);
    EXPECT_EQ(spare.fake().count("SetSFC"), 0);
    EXPECT_EQ(bus.sampleRate, 96000u);
}

TEST_F(RestorerDevicePhase, AFailureOtherThanMissingDevicesFreesThePlaceholdersMadeSoFar) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "placeholders kept" : "placeholders not kept");
        RestoreBusManager caseBus;
        RestoreTestDevice& desk = caseBus.addDevice(kDesk);
        desk.fake().fail("Stop", ioErr);
        ReadNetwork caseFile;
        caseFile.addDevice(kMissing);
        caseFile.addDevice(kDesk);
        const int placeholdersBefore = livingPlaceholderObjects();

        Restorer caseRestorer;
        caseRestorer.m_keepPlaceholders = keep;
        EXPECT_EQ(failureOf([&] { caseRestorer.restoreBusMgr(caseFile.bus(), &caseBus); }), 1002);
        EXPECT_EQ(livingPlaceholderObjects(), placeholdersBefore);
        EXPECT_TRUE(caseBus.placeholders.empty());
        EXPECT_EQ(caseBus.order, nullptr);
    }
}

TEST_F(RestorerDevicePhase, WithoutAFileBusOrALiveBusManagerNothingHappens) {
    bus.addDevice(kDesk);
    file.addDevice(kMissing);
    std::vector<VelmorTarn::ITarnBusManager*> none;
    EXPECT_EQ(failureOf([&] { restorer.restore(file.configuration(), none); }), 0);

    TarnConfigurationRead empty;
    std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
    EXPECT_EQ(failureOf([&] { restorer.restore(&empty, busManagers); }), 0);
    EXPECT_EQ(failureOf([&] { restorer.restore(nullptr, busManagers); }), 0);
    EXPECT_EQ(bus.nickname, "");
    EXPECT_EQ(bus.devices[0]->fake().log(), Log{});
}

}  // namespace
