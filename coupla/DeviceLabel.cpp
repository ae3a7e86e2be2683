#include "DeviceLabel.h"

#include <string>

#include "BidiIsolation.h"
#include "GuidWords.h"
#include "ITarnDevice.h"

namespace {

// The device's name strings: its model, and the name its user gave it.
constexpr unsigned kModelName = 2;
constexpr unsigned kUserName = 5;

}  // namespace

QString deviceLabel(VelmorTarn::ITarnDevice& device) {
    // Each name isolated, so that it keeps its own direction in the row or the alert that shows it.
    const std::string modelName = device.getNameString(kModelName);
    QString text = QString::fromStdString(platform::IsolatedName(modelName));
    const std::string userName = device.getNameString(kUserName);
    // A device nobody has named reports its model name as its name: that is no user's name, and "QD4 (QD4)" would
    // read as a fault.
    if (!userName.empty() && userName != modelName) {
        text += " (" + QString::fromStdString(platform::IsolatedName(userName)) + ")";
    }
    return text;
}

QString labelAmongOthers(const QString& label, bool readsLikeAnother, UInt64 guid) {
    if (!readsLikeAnother) return label;
    return label + QStringLiteral(" (%1)").arg(QString::fromStdString(platform::GuidWords(guid)));
}
