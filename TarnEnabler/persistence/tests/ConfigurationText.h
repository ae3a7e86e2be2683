// Helpers for tests that compare configuration documents: the UUIDs that a write generates anew (transporter,
// plug and multiplexer ids) become {uuid-1}, {uuid-2}, ... in order of first appearance, so that a document can
// be compared with a fixed text while the links between its elements stay visible.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>

namespace tarn_test {

inline QString normaliseGeneratedIds(const QString& document) {
    static const QRegularExpression generated(
        QStringLiteral("(associatedPCTransporter|associatedDeviceTransporter|halID|driverPlugID|nodeAppPlugID|"
                       "MUXPlugID| id)=\"(\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\})\""));
    QHash<QString, QString> names;
    QString result;
    qsizetype last = 0;
    auto it = generated.globalMatch(document);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString uuid = match.captured(2);
        if (!names.contains(uuid)) names.insert(uuid, QStringLiteral("{uuid-%1}").arg(names.size() + 1));
        result += document.mid(last, match.capturedStart(2) - last) + names.value(uuid);
        last = match.capturedEnd(2);
    }
    return result + document.mid(last);
}

}  // namespace tarn_test
