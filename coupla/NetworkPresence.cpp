/*
 * Answers questions about the state of the FireWire network and turns a start-up failure into the
 * text the person reads. Each of the three questions first looks for a replacement function, kept
 * for the whole process, and turns to the enabler or to the reading passed in where none is set.
 * The warning text joins two of the questions: the cause of the trouble comes first, and the
 * presence of the network decides only when no cause is named.
 */
#include "NetworkPresence.h"

#include <utility>

#include <QObject>

#include "C1394.h"
#include "ETarnException.h"
#include "ErrorTexts.h"

namespace {

// The static inside the function is made on first use, so an answer can be set at any time, even
// while other static objects are still being initialised. The two functions below work the same
// way.
std::function<bool()>& presenceAnswer() {
    static std::function<bool()> answer;
    return answer;
}

std::function<VelmorTarn::NetworkTrouble(ETarnCode)>& troubleAnswer() {
    static std::function<VelmorTarn::NetworkTrouble(ETarnCode)> answer;
    return answer;
}

std::function<std::vector<UInt64>()>& silentAnswer() {
    static std::function<std::vector<UInt64>()> answer;
    return answer;
}

}  // namespace

void answerNetworkPresenceWith(std::function<bool()> answer) { presenceAnswer() = std::move(answer); }

void answerNetworkTroubleWith(std::function<VelmorTarn::NetworkTrouble(ETarnCode)> answer) {
    troubleAnswer() = std::move(answer);
}

void answerDevicesThatDidNotAnswerWith(std::function<std::vector<UInt64>()> answer) {
    silentAnswer() = std::move(answer);
}

std::vector<UInt64> devicesThatDidNotAnswer(const VelmorTarn::NetworkSending& reading) {
    // An empty std::function tests as false, which is how setting null brings the reading's own
    // list back.
    return silentAnswer() ? silentAnswer()() : reading.silent();
}

bool fireWireNetworkPresent() {
    if (presenceAnswer()) return presenceAnswer()();
    // Counted, not taken: no registry reference is handed out.
    UInt32 controllers = 0;
    // A failed call counts as no network, whatever number it left in controllers.
    return C1394().GetInterfaceOIDList(0, nullptr, &controllers) == noErr && controllers > 0;
}

QString networkSilentText() { return QObject::tr("The simulated FireWire network has not answered."); }

QString startUpWarningText(ETarnCode failure) {
    const VelmorTarn::NetworkTrouble trouble =
        troubleAnswer() ? troubleAnswer()(failure) : VelmorTarn::networkTrouble(failure);
    switch (trouble.kind) {
        case VelmorTarn::NetworkTroubleKind::HeldElsewhere:
            return QObject::tr("Another program holds the FireWire network: the computer's audio and MIDI streams "
                               "are open in it. Quit that program, then start TarnCoupla again.");
        case VelmorTarn::NetworkTroubleKind::StreamDeviceFailed: {
            // The enabler's words for its code, as every failure of it reads here, and what of the device failed.
            VelmorTarn::ETarnStreamingDriverError error;
            return QString::fromStdString(VelmorTarn::translateException(error)) + QStringLiteral("\n ") +
                   QString::fromStdString(trouble.detail);
        }
        case VelmorTarn::NetworkTroubleKind::StudioFileUnreadable:
            return QObject::tr("The studio's file could not be read: %1").arg(QString::fromStdString(trouble.detail));
        case VelmorTarn::NetworkTroubleKind::Unknown:
            break;
    }
    // No cause was named. With a controller present the advice is about the device; without one
    // the text speaks of the network's silence.
    return fireWireNetworkPresent()
               ? QObject::tr("Unabled to communicate with device.\n Power off/on to the device, then restart the "
                             "computer.")
               : networkSilentText();
}
