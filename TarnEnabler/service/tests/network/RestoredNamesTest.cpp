// The names a configuration gives the devices, as the devices keep them: a configuration applied by the service
// (as every program applies one: the menu application's load, the patchbay's Apply, the connection manager's
// presets) writes each device's nickname from the file into the device's own memory, whatever its family, names
// beyond ASCII and beyond Mac Roman included; a template leaves every device its own name. What each device keeps
// is read off the simulated device (SimulatedDeviceNames.h).
#include <map>
#include <string>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QString>

#include "DeviceFamilies.h"
#include "FailureOf.h"
#include "ServiceNetworkFixture.h"
#include "SimulatedDeviceNames.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// A concert hall's names, as the file holds them (UTF-8): two of Mac Roman's letters beyond ASCII, one beyond Mac
// Roman.
const std::string kStage = "B\xC3\xBChne S\xC3\xBC" "d";
const std::string kRack = "Rack B \xE2\x80\x93 S\xC3\xBC" "d";
const std::string kHall = "Sal\xC4\x83 Mare";

// The configuration with each device's "nickName" of the map set; the others as they are.
std::string renamed(const std::string& configuration, const std::map<UInt64, std::string>& names) {
    QDomDocument document;
    if (!document.setContent(QString::fromStdString(configuration))) return {};
    const QDomNodeList devices = document.elementsByTagName(QStringLiteral("IEEE1394Device"));
    for (int i = 0; i < devices.size(); ++i) {
        QDomElement device = devices.at(i).toElement();
        bool ok = false;
        const UInt64 guid = device.attribute(QStringLiteral("GUID")).toULongLong(&ok, 16);
        const auto name = names.find(guid);
        if (ok && name != names.end()) {
            device.setAttribute(QStringLiteral("nickName"), QString::fromStdString(name->second));
        }
    }
    // The document keeps the text's own XML declaration.
    return document.toString(-1).toStdString();
}

class RestoredNames : public ServiceNetworkFixture, public testing::WithParamInterface<TwoOfAFamily> {
protected:
    ETarnCode apply(const std::string& text, bool asTemplate) {
        return failureOf([&] { service().setConfiguration(text, asTemplate, false, true); });
    }
    std::string kept(UInt64 guid) {
        const std::map<UInt64, std::string> names = nicknamesOnTheDevices(net());
        const auto found = names.find(guid);
        return found == names.end() ? "(no name kept)" : found->second;
    }
};

TEST_P(RestoredNames, AConfigurationNamesTheDevicesAndATemplateLeavesThemTheirOwn) {
    start(GetParam().network());
    // The first device sends the second its audio and its word clock.
    VelmorTarn::ITarnDevice* a = device(kGuidA);
    VelmorTarn::ITarnDevice* b = device(kGuidB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    plug(a, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
    plug(a, kOut, kPlugTypeWordClock)->connect(plug(b, kIn, kPlugTypeWordClock), false);
    const std::string saved = configuration();
    ASSERT_FALSE(saved.empty());

    ASSERT_EQ(apply(renamed(saved, {{kGuidA, kRack}, {kGuidB, kHall}}), false), 0);
    EXPECT_EQ(kept(kGuidA), kRack);
    EXPECT_EQ(kept(kGuidB), kHall);

    // Applied as a template, the same text with other names names no device.
    ASSERT_EQ(apply(renamed(saved, {{kGuidA, kStage}, {kGuidB, kStage}}), true), 0);
    EXPECT_EQ(kept(kGuidA), kRack);
    EXPECT_EQ(kept(kGuidB), kHall);

    // The network's own configuration gives each device back the name it keeps.
    const std::string now = configuration();
    EXPECT_NE(now.find("nickName=\"" + kRack + "\""), std::string::npos) << now;
    EXPECT_NE(now.find("nickName=\"" + kHall + "\""), std::string::npos) << now;
}

INSTANTIATE_TEST_SUITE_P(EachFamily, RestoredNames, testing::ValuesIn(twoOfEachFamily()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test
