// A configuration's text with the "nickName" of some of its devices set, as a file of another studio or another
// program's could hold them: the tests that judge what the devices keep of a file's names start from the network's
// own configuration.
#pragma once

#include <map>
#include <string>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QString>

#include "MacTypes.h"

namespace tarn_test {

// Each device of the map (by GUID) named as it says; the others as they are. Empty when the text is no XML.
inline std::string renamed(const std::string& configuration, const std::map<UInt64, std::string>& names) {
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

}  // namespace tarn_test
