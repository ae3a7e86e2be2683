// Apply as its steps: check, keep, disconnect, load, put back, tell. Each step lives in a file named for it:
// ApplyCheck.cpp, ApplyKeptDocument.cpp and ApplyKeptNetwork.cpp (keep and put back), ApplyLoad.cpp (the file, the
// disconnection, the load and its read-back), ApplyTell.cpp.
#include <string>
#include <vector>

#include "ApplyKeptDocument.h"
#include "ApplyTell.h"
#include "CRoutaDoc.h"
#include "ExchangeMessages.h"
#include "ProgressSteps.h"
#include "ScratchNetwork.h"
#include "TarnDrawnConnections.h"
#include "TarnMessageBox.h"
#include "TarnWrapDevices.h"

using namespace exchange_messages;

void CRoutaDoc::Apply(int) {
    ++m_exchanges;
    struct Ended {
        int& exchanges;
        ~Ended() { --exchanges; }
    } ended{m_exchanges};
    if (!ModelReadyForApply()) return;
    // An unchanged document is its file (or, untitled, the network as it was read): whatever the network, once it
    // holds the document, changes of it, it differs from that file afterwards, and is marked so, as an edit marks it.
    // Where the network does not take the document (Apply refused it, the network went, the load failed), the
    // document is put back as it was before Apply looked at the network, its mark too.
    const std::string unchanged = mIsModified ? std::string() : ComparableContent();
    const KeptDocument kept = KeepDocument();
    if (!ApplyToNetwork()) {
        PutDocumentBack(kept);
        return;
    }
    if (!unchanged.empty() && ComparableContent() != unchanged) SetModified(true);
}

bool CRoutaDoc::ApplyToNetwork() {
    // What the person asks the network for, before the look at the network takes from the document what the
    // devices there cannot hold: it is checked against what the network holds once read back.
    const std::vector<DrawnConnection> drawn = DrawnConnections(m_manager);
    std::optional<ApplyFile> file = CheckWithTheNetwork();
    if (!file) return false;
    // Nothing is disconnected before the network as it is has been kept, to be put back should the load fail.
    file->kept = KeepNetwork(file->folder);
    if (file->kept.empty()) {
        StopProgress();
        TellNetworkUnread(Looking::ForApply);
        return false;
    }
    DisconnectForTheLoad();
    // A network that fell silent once disconnected takes no load: none is tried that cannot work.
    if (!TarnNetworkAvailable()) {
        StopProgress();
        return TellSilentAfterTheDisconnection(ApplyHad::Disconnected, *file);
    }
    // The wrapper copies at most 255 characters and a NUL.
    char errorText[256] = {0};
    const SInt16 code = LoadTheFile(*file, errorText);
    if (code == 0) return ReadBackTheLoad(drawn, *file);
    StopProgress();
    // Where the network fell silent, no device is to blame, and nothing can be put back onto it.
    if (!TarnNetworkAvailable()) return TellSilentAfterTheDisconnection(ApplyHad::Loading, *file);
    const PutBackTold back = PutNetworkBack(file->folder, file->kept);
    if (!TarnNetworkAvailable()) return TellSilentAfterTheDisconnection(ApplyHad::PuttingBack, *file);
    TellLoadFailed(m_manager, code, errorText, back, file->folder);
    return false;
}

bool CRoutaDoc::TellSilentAfterTheDisconnection(ApplyHad had, const ApplyFile& file) {
    // The network Apply kept names the devices the document may not hold.
    ScratchNetwork before(file.kept);
    TellNetworkWent(had, OthersStoppedText(file.othersLeft, m_manager, before.Model()));
    return false;
}
