#include "DeviceLabel.h"

#include <string>

#include "ApplicableConfiguration.h"
#include "GuidText.h"
#include "ITarnDevice.h"

namespace {

// The device's name strings: its model, and the name its user gave it.
constexpr unsigned kModelName = 2;
constexpr unsigned kUserName = 5;

}  // namespace

QString deviceLabel(VelmorTarn::ITarnDevice& device) {
    const std::string modelName = device.getNameString(kModelName);
    QString text = QString::fromStdString(modelName);
    const std::string userName = device.getNameString(kUserName);
    // A device nobody has named reports its model name as its name: that is no user's name, and "QD4 (QD4)" would
    // read as a fault.
    if (!userName.empty() && userName != modelName) text += " (" + QString::fromStdString(userName) + ")";
    return text;
}

QString labelAmongOthers(const QString& label, bool readsLikeAnother, UInt64 guid) {
    if (!readsLikeAnother) return label;
    return label + QStringLiteral(" (%1)").arg(QString::fromStdString(guidText(guid)));
}

QString deviceText(const VelmorTarn::ConfigurationDevice& device) {
    QString text = QString::fromStdString(device.model.empty() ? std::string("Device") : device.model);
    if (!device.nickname.empty() && device.nickname != device.model)
        text += QStringLiteral(" \"%1\"").arg(QString::fromStdString(device.nickname));
    if (device.guid == VelmorTarn::kGuidOfAPlaceNamedByItsNames) return text;
    return text + QStringLiteral(" (GUID %1)").arg(device.guid, 16, 16, QLatin1Char('0'));
}

QString deviceText(VelmorTarn::ITarnDevice& device) {
    VelmorTarn::ConfigurationDevice named{device.getGUID(), {}, {}};
    try {
        named.model = device.getNameString(kModelName);
        named.nickname = device.getNameString(kUserName);
    } catch (...) {
        // A device that cannot even say its names is named by its GUID.
    }
    return deviceText(named);
}
