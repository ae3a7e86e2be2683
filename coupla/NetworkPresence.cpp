#include "NetworkPresence.h"

#include <utility>

#include <QObject>

#include "C1394.h"

namespace {

std::function<bool()>& presenceAnswer() {
    static std::function<bool()> answer;
    return answer;
}

}  // namespace

void answerNetworkPresenceWith(std::function<bool()> answer) { presenceAnswer() = std::move(answer); }

bool fireWireNetworkPresent() {
    if (presenceAnswer()) return presenceAnswer()();
    // Counted, not taken: no registry reference is handed out.
    UInt32 controllers = 0;
    return C1394().GetInterfaceOIDList(0, nullptr, &controllers) == noErr && controllers > 0;
}

QString networkSilentText() { return QObject::tr("The simulated FireWire network has not answered."); }
