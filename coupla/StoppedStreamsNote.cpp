/*
 * Sorts the devices a bus change stopped by cause and builds one sentence for each cause that has
 * devices, in a fixed order, followed by the disconnected devices and the advice. Labels come from
 * the menu, and `listed` turns each group of them into a phrase. The sentences are then joined by
 * newlines under one caption.
 */
#include "StoppedStreamsNote.h"

#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "ConnectionMenu.h"
#include "ITarnDevice.h"

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ConnectionMenu", text); }

// "A", "A and B", "A, B and C".
QString listed(QStringList names) {
    if (names.size() < 2) return names.join(QString());
    // Taken from the function's own copy, so the caller's list stays whole: of A, B, C it leaves
    // "A, B" to join before " and C".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + tr(" and ") + last;
}

}  // namespace

StoppedStreamsNote stoppedStreamsNote(const VelmorTarn::StoppedStreams& stopped, ConnectionMenu& menu) {
    // Only the stopped streams decide: disconnected devices without one give an empty note.
    if (stopped.stopped.empty()) return {};
    QStringList noRoom;
    QStringList noAnswer;
    QStringList other;
    for (const VelmorTarn::StoppedAtBusChange& device : stopped.stopped) {
        const QString label = menu.labelOfDevice(device.device);
        switch (VelmorTarn::stoppedFor(device.why)) {
            case VelmorTarn::StoppedFor::NoRoom: noRoom << label; break;
            case VelmorTarn::StoppedFor::NoAnswer: noAnswer << label; break;
            case VelmorTarn::StoppedFor::Other: other << label; break;
        }
    }
    QStringList lines;
    if (!noRoom.isEmpty()) {
        lines << tr("The bus has no room left for the streams of %1: another bus client took it at a bus reset, and "
                    "they stopped.")
                     .arg(listed(noRoom));
    }
    if (!noAnswer.isEmpty()) {
        lines << tr("The streams of %1 stopped: it did not answer after a bus reset.").arg(listed(noAnswer));
    }
    if (!other.isEmpty()) lines << tr("The streams of %1 did not start again after a bus reset.").arg(listed(other));
    QStringList disconnected;
    for (VelmorTarn::ITarnDevice* device : stopped.disconnected) disconnected << menu.labelOfDevice(device);
    if (!disconnected.isEmpty()) lines << tr("No longer connected: %1.").arg(listed(disconnected));
    // Comes after the disconnected devices are named, so that "them" in the advice can point at
    // those.
    if (!noRoom.isEmpty()) {
        lines << tr("To make room, free what other programs hold on the bus, or connect fewer devices; then connect "
                    "them again.");
    }
    return {tr("Streams stopped"), lines.join(QLatin1Char('\n'))};
}
