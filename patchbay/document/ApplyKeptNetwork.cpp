// The network as Apply found it: kept in "beforeapply.tnc" before Apply disconnects it, and loaded again where the
// load of the document fails.
#include <fstream>
#include <string>

#include "CRoutaDoc.h"
#include "ConfigKeywords.h"
#include "ExchangeMessages.h"
#include "HandOffFolder.h"
#include "TarnWrap.h"

using namespace exchange_messages;

namespace {

// The file that keeps the network as it was just before Apply disconnected it, for a load that fails to be undone.
constexpr const char* kBeforeApplyFileName = "beforeapply.tnc";

// Whether a configuration the enabler wrote holds a connection: each is one of its links.
bool HoldsALink(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string link = std::string("<") + kConfigKeywordTexts[kKwPatch] + " ";
    for (std::string line; std::getline(file, line);) {
        if (line.find(link) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string CRoutaDoc::KeepNetwork(const HandOffFolder& folder) {
    FSSpec fileSpec{};
    if (MakeHandOffFile(folder, kBeforeApplyFileName, fileSpec) != noErr) return {};
    const std::string path = HandOffPath(fileSpec);
    if (path.empty() || !WrapSaveConfiguration(path.c_str())) return {};
    return path;
}

short CRoutaDoc::PutNetworkBack(const std::string& kept) {
    // A network without connections is what the failed load left (the enabler disconnects everything when a load
    // fails); loading one again would only set every device up as a clock master of its own.
    if (!HoldsALink(kept)) return kNothingToPutBack;
    char errorText[256] = {0};
    return WrapLoadConfiguration(kept.c_str(), false, errorText) == 0 ? kPutBack : kDisconnectedForTheLoad;
}
