// The built-in studio's devices under another name, beside another bus client that holds 4,000 of the bus's 4,915
// bandwidth units: the scenario's patch makes its first connections and then finds no room for the streams of the
// next. The patch is not left half made: what it had made is taken back, so that the isochronous resource
// manager's registers (bandwidth and both channel words) read as they did before the patch, and the refusal says
// which connection found no room, for whose streams, and that the demo took back what it had made.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "PatchSection.h"
#include "ServiceNetworkFixture.h"
#include "StudioPatch.h"

namespace tarn_test {
namespace {

constexpr UInt32 kOtherClientsUnits = 4000;

// The built-in studio's scenario renamed, another client's units added: the text and the file that holds it.
std::string crowdedStudio(const std::string& file) {
    QFile builtIn(QStringLiteral(TARN_BUILT_IN_STUDIO_SCENARIO));
    EXPECT_TRUE(builtIn.open(QIODevice::ReadOnly));
    QJsonObject studio = QJsonDocument::fromJson(builtIn.readAll()).object();
    studio[QStringLiteral("name")] = QStringLiteral("Studio B");
    QJsonArray controllers = studio[QStringLiteral("controllers")].toArray();
    QJsonObject first = controllers[0].toObject();
    first[QStringLiteral("irm")] = QJsonObject{{QStringLiteral("bandwidth"), static_cast<int>(kOtherClientsUnits)}};
    controllers[0] = first;
    studio[QStringLiteral("controllers")] = controllers;
    const QByteArray text = QJsonDocument(studio).toJson();
    QFile written(QString::fromStdString(file));
    EXPECT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(text);
    return text.toStdString();
}

class PatchTakenBack : public ServiceNetworkFixture {
protected:
    // The resource manager's registers: BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE_HI and _LO.
    std::tuple<UInt32, UInt32, UInt32> registers() {
        return {net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(), net().irm().channelsAvailableLo()};
    }
};

TEST_F(PatchTakenBack, APatchTheBusHasNoRoomForIsTakenBackWholeAndSaidSo) {
    const std::string file = home() + "/studio-b.json";
    start(fwsim::SimNetwork::fromScenarioText(crowdedStudio(file)));
    const demo::PatchSection patch = demo::readPatchSection(file);
    const auto before = registers();
    ASSERT_EQ(std::get<0>(before), 4915 - kOtherClientsUnits);

    std::string said;
    try {
        demo::patchStudio(busManager(), patch);
        ADD_FAILURE() << "the patch was made";
    } catch (const std::runtime_error& refusal) {
        said = refusal.what();
    }

    EXPECT_EQ(registers(), before);
    // The KSV's clock to each of the other seven devices, the test devices' audio and the KSV's audio to the
    // computer stood when the VTR08's audio found no room.
    EXPECT_EQ(said, file + ": patch.connections[2]: VTR08 (0x7A30080000000001) audio out 1 -> the computer's new "
                           "stream \"VTR08 Out 1\": code 1005 (Insufficient isochronous channels or bus bandwidth. The "
                           "bus has no room left for the streams of VTR08 (7a30080000000001).); the demo took back the "
                           "9 connections the patch had made, leaving the network as it was");
}

}  // namespace
}  // namespace tarn_test
