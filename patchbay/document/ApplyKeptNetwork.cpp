// The network as Apply found it: kept in "beforeapply.tnc" before Apply disconnects it, and put back where the load
// of the document fails, every device still on the bus as it was; then read back, with what every device said as the
// put-back ended, so that what Apply tells of it is what the bus carries; and what the load stopped of the streams
// other programs had left running, which Apply's disconnection read before it stopped them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ApplyTell.h"
#include "CRoutaDoc.h"
#include "HandOffFolder.h"
#include "ScratchNetwork.h"
#include "TarnLeftStreams.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"

namespace {

// The file that keeps the network as it was just before Apply disconnected it, for a load that fails to be undone.
constexpr const char* kBeforeApplyFileName = "beforeapply.tnc";

// The devices, by GUID, whose streams other programs had left running that the failed load stopped, as the wrapper
// found them after its put-back.
std::vector<std::uint64_t> OthersStopped() {
    std::vector<std::uint64_t> guids(WrapGetOthersStopped(nullptr, 0));
    guids.resize(WrapGetOthersStopped(guids.data(), static_cast<std::uint32_t>(guids.size())));
    return guids;
}

// Every device the put-back left out, with its GUID, model, nickname and why, however many there are.
std::vector<WrapNotPutBack> NotPutBackDevices() {
    std::vector<WrapNotPutBack> devices(WrapGetNotPutBack(nullptr, 0));
    devices.resize(WrapGetNotPutBack(devices.data(), static_cast<std::uint32_t>(devices.size())));
    return devices;
}

}  // namespace

std::string CRoutaDoc::KeepNetwork(const HandOffFolder& folder) {
    FSSpec fileSpec{};
    if (MakeHandOffFile(folder, kBeforeApplyFileName, fileSpec) != noErr) return {};
    const std::string path = HandOffPath(fileSpec);
    if (path.empty() || !WrapSaveConfiguration(path.c_str())) return {};
    return path;
}

PutBackTold CRoutaDoc::PutNetworkBack(const HandOffFolder& folder, const std::string& kept) {
    // Every device of the kept network still on the bus, placeholders standing in for those that left; a kept network
    // without connections is left as the failed load left it (loading it again would only set every device up as a
    // clock master of its own).
    char message[256] = {0};
    const int outcome = WrapPutConfigurationBack(kept.c_str(), message);
    ScratchNetwork before(kept);
    PutBackTold back;
    const std::vector<WrapNotPutBack> leftOut = NotPutBackDevices();
    back.notPutBack = NotPutBackOf(outcome, std::string(message, strnlen(message, sizeof message)), leftOut,
                                   m_manager, before.Model());
    // What the load stopped of the streams other programs had left running, which no put-back gives back.
    back.othersStopped = OthersStoppedText(OthersStopped(), m_manager, before.Model());
    // What the network holds now is read back from it, as Update reads it, never taken from what the put-back said.
    FSSpec readBack{};
    const std::string path =
        MakeHandOffFile(folder, kUpdateFileName, readBack) == noErr ? HandOffPath(readBack) : std::string();
    if (path.empty() || !WrapSaveConfiguration(path.c_str())) {
        // A network that fell silent meanwhile is told apart, by the caller.
        back.holds = NotReadBackText();
        return back;
    }
    ScratchNetwork now(path);
    if (!before.Read() || !now.Read()) {
        back.holds = NotReadBackText();
        return back;
    }
    // What the bus carries of it, as every device said once as the put-back ended, and what else the bus shows.
    const NetworkHeld held = CompareNetworks(before, now, TarnPutBackSending());
    for (std::uint64_t guid : held.sendingAlone) back.stillSending.push_back(DeviceNamed(guid, m_manager, now.Model()));
    for (std::uint64_t guid : held.silent) {
        // A device the put-back left out is named there, with why.
        const bool named = std::any_of(leftOut.begin(), leftOut.end(),
                                       [guid](const WrapNotPutBack& device) { return device.guid == guid; });
        if (!named) back.notAnswering.push_back(DeviceNamed(guid, m_manager, before.Model()));
    }
    back.holds = HoldsText(held);
    return back;
}
