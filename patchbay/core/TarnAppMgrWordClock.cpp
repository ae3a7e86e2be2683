// Word-clock master and sample rate of a node, within its master and slave rate masks, the roles the devices
// report taken on a read-back and the masters numbered, and the check before Apply that every node carrying audio
// has a word clock.
#include <map>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnCommandTarget.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnModelWalk.h"
#include "TarnRates.h"

namespace {
constexpr UInt16 kCautionStyle = 0x30;

// Whether any word-clock plug of the side has a connection.
bool ClockConnected(const CTarnWClkNode& clock, bool input) {
    const std::uint32_t count = input ? clock.GetInPlugNum() : clock.GetOutPlugNum();
    for (std::uint32_t i = 0; i < count; ++i) {
        const CTarnWClkPlug* plug = input ? clock.GetWClkIn(i) : clock.GetWClkOut(i);
        if (plug != nullptr && plug->GetNumberOfConnection() > 0) return true;
    }
    return false;
}

}  // namespace

int CTarnAppMgr::SetWordClockMaster(CTarnAudioNode* node, bool master, unsigned long rate) {
    if (node == nullptr) return 1;
    CTarnWClkNode* clock = node->GetWClkNode();
    if (!master) {
        ReqWordClockMaster(node, 400, false, static_cast<std::uint32_t>(rate));
        clock->SetMaster(false);
        return 0;
    }
    // A master given the rate it runs at keeps it: the network runs it there (a read-back's master), whatever its
    // model's entry lists. Any other master runs at a rate its master mask holds.
    const bool keepsItsRate = rate != 0 && rate == node->GetCurrentFs();
    bool found = keepsItsRate || (GetFsBit(node->GetCurrentFs()) & node->GetMasterFs()) != 0;
    // The master search tries the rates in rising order.
    for (std::uint32_t candidate : kTarnMaskRates) {
        if (found) break;
        if ((GetFsBit(candidate) & node->GetMasterFs()) != 0) {
            node->SetCurrentFs(candidate);
            found = true;
        }
    }
    if (node->GetNumberOfAvailIsochID(false) > 0) {
        TarnJobRecord job{6, 0};
        TarnSendToTarget(kTarnJobCommand, &job);
    }
    clock->SetMaster(found);
    return found ? 0 : 1;
}

bool CTarnAppMgr::RunsAtRate(const CTarnAudioNode& node, std::uint32_t rate, bool slave) {
    return (GetFsBit(rate) & (slave ? node.GetSlaveFs() : node.GetMasterFs())) != 0;
}

// The reader and the node addition make the computer's node master: it stands for a studio in which no device
// clocks the others. A device of the bus that is master (it feeds a word clock, or says it runs on its own clock)
// clocks the studio; the computer, feeding no word clock itself, is then no second master but waits for the
// master's clock, as Make Only Master and Apply give it.
void CTarnAppMgr::SettleComputerClock(CTarnBusList& bus) {
    CTarnWClkNode* computer = nullptr;
    bool deviceMaster = false;
    for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
        CTarnAudioNode* audio = list->GetAudioNode();
        if (audio == nullptr) continue;
        if (list->GetElementType() == kComputerElement) computer = audio->GetWClkNode();
        else if (audio->GetWClkNode()->IsMasterNode() != 0) deviceMaster = true;
    }
    if (computer == nullptr || !deviceMaster || computer->IsMasterNode() == 0) return;
    if (ClockConnected(*computer, false)) return;
    computer->SetMaster(false);
    // No master's number: nothing feeds it yet.
    computer->SetWClockNo(0);
}

// Masters are numbered from 1 in scan order; a slave takes the number of the master its input names, and a slave no
// master feeds has none.
void CTarnAppMgr::NumberWordClockMasters() {
    std::map<std::uint64_t, std::uint32_t> numbers;
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            CTarnAudioNode* audio = list->GetAudioNode();
            if (audio == nullptr) continue;
            if (audio->GetWClkNode()->IsMasterNode() == 0) {
                audio->GetWClkNode()->SetWClockNo(0);
                continue;
            }
            const auto number = static_cast<std::uint32_t>(numbers.size() + 1);
            audio->GetWClkNode()->SetWClockNo(number);
            numbers.emplace(audio->GetGuid(), number);
        }
        return false;
    });
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            CTarnAudioNode* audio = list->GetAudioNode();
            if (audio == nullptr || audio->GetWClkNode()->IsMasterNode() != 0) continue;
            CTarnWClkNode& clock = *audio->GetWClkNode();
            for (std::uint32_t i = 0; i < clock.GetInPlugNum(); ++i) {
                const CTarnWClkPlug* in = clock.GetWClkIn(i);
                for (std::uint32_t r = 0; in != nullptr && r < in->GetNumberOfConnection(); ++r) {
                    const auto master = numbers.find(in->GetConnectionPoint(r)->Guid());
                    if (master == numbers.end()) continue;
                    clock.SetWClockNo(master->second);
                    ReqWordClockMaster(audio, 1, false, 0);
                }
            }
        }
        return false;
    });
}

namespace {

// The roles one bus's word-clock cables give: a device that feeds a word clock and is fed by none is master, a
// device that is fed is slave. Answers whether any cable runs; apart gets the devices no cable touches, which keep
// the role they had.
bool TakeCabledRoles(CTarnBusList& bus, std::vector<CTarnAudioNode*>& apart) {
    bool cabled = false;
    for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
        CTarnAudioNode* audio = list->GetAudioNode();
        if (audio == nullptr) continue;
        CTarnWClkNode& clock = *audio->GetWClkNode();
        const bool fed = ClockConnected(clock, true);
        const bool feeds = ClockConnected(clock, false);
        cabled |= fed || feeds;
        if (fed) clock.SetMaster(false);
        else if (feeds) clock.SetMaster(true);
        else apart.push_back(audio);
    }
    return cabled;
}

}  // namespace

// A tree read back from the network stands for the network, and every box shows the role its device has there,
// whatever the document gave it before: the network has one word-clock master.
// - Where word-clock cables run, they give the roles: a device that feeds a word clock and is fed by none is master,
//   a device that is fed is slave. A device no cable touches is then no second master, whatever it says: it runs on
//   its own clock apart from the network (a device left out of a configuration keeps the role it had).
// - Where no cable runs, the master is the first device that says it is master and runs at the network's rate (the
//   rate the computer's node shows); without one, the computer.
// A slave no master feeds has no master's number. A device whose model the device tables do not list, and which
// neither tells nor lists rates of its own, has none here; it runs at the rate the network runs it at, as master or
// slave, so that the clock cables it has on the network, and a master's role that they give it, stay in the model
// instead of being refused for a rate the tables cannot give.
// A document's own tree (the person's edits, Apply's look at the network before it writes) keeps the roles it
// gives: that is what Save writes and Apply loads.
void CTarnAppMgr::TakeReportedClockRoles() {
    TarnVisitBuses(*this, [](CTarnInterfaceList&, CTarnBusList& bus) {
        const CTarnAudioNode* computer = nullptr;
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            CTarnAudioNode* audio = list->GetAudioNode();
            if (audio == nullptr) continue;
            if (audio->GetMasterFs() == 0 && audio->GetSlaveFs() == 0) {
                audio->SetMasterFs(GetFsBit(audio->GetCurrentFs()));
                audio->SetSlaveFs(GetFsBit(audio->GetCurrentFs()));
            }
            if (list->GetElementType() == kComputerElement) computer = audio;
        }
        std::vector<CTarnAudioNode*> apart;
        const CTarnAudioNode* master = nullptr;
        if (!TakeCabledRoles(bus, apart)) {
            const std::uint32_t networkRate = computer != nullptr ? computer->GetCurrentFs() : 0;
            for (const CTarnAudioNode* audio : apart) {
                if (audio != computer && audio->GetWClkNode()->IsMasterNode2() == 1 &&
                    audio->GetCurrentFs() == networkRate) {
                    master = audio;
                    break;
                }
            }
            if (master == nullptr) master = computer;
        }
        for (CTarnAudioNode* audio : apart) audio->GetWClkNode()->SetMaster(audio == master);
        return false;
    });
    NumberWordClockMasters();
}

// A file keeps the roles only as its word-clock cables: a device that feeds a word clock and is fed by none is
// master, a device that is fed is the slave of the master that feeds it, and a device no cable touches is a slave
// of no master, as Apply sees it (it loads no master that feeds nothing). The reader's first guess (the computer
// master, every device numbered 1) gives way to them.
void CTarnAppMgr::TakeFileClockRoles() {
    TarnVisitBuses(*this, [](CTarnInterfaceList&, CTarnBusList& bus) {
        std::vector<CTarnAudioNode*> apart;
        TakeCabledRoles(bus, apart);
        for (CTarnAudioNode* audio : apart) audio->GetWClkNode()->SetMaster(false);
        return false;
    });
    NumberWordClockMasters();
}

int CTarnAppMgr::SetSampleRate(bool slave, CTarnAudioNode* node, unsigned long rate, int, bool) {
    if (node == nullptr) return 1;
    // A rate past 32 bits is no rate any model runs at.
    const std::uint32_t hertz = rate <= 0xFFFFFFFFul ? static_cast<std::uint32_t>(rate) : 0;
    if (RunsAtRate(*node, hertz, slave)) {
        if (!slave) node->SetCurrentFs(hertz);
        return 0;
    }
    if (IsStreamDriver(node->GetGuid())) {
        AfxMessageBox(static_cast<short>(24), 64, 0);
        return 1;
    }
    if (!slave) {
        node->GetWClkNode()->SetMaster(false);
        if (RunsAtRate(*node, hertz, true)) {
            node->SetCurrentFs(hertz);
            return 0;
        }
    }
    ReportErrorWidthModuleName(16, node);
    return 1;
}

// Every node carrying audio has a word clock when any of its word-clock plugs is connected (the computer has a
// clock output for each device it clocks). Where several lack one, the alert names a slave no cable feeds, which
// has no clock at all, before a master that feeds none, which runs on its own clock apart from the devices it
// carries audio with: a new document's computer, master, and a device, its slave, with audio between them and no
// cable, name the device. Among nodes of one kind the first in chain order is named.
int CTarnAppMgr::CheckBeforeBeingReflected(unsigned char) {
    auto connected = [](const auto* plug) { return plug != nullptr && plug->GetNumberOfConnection() > 0; };
    CTarnAudioNode* firstFailing = nullptr;
    CTarnAudioNode* failingSlave = nullptr;
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            CTarnAudioNode* audio = list->GetAudioNode();
            if (audio == nullptr) continue;
            bool carriesAudio = false;
            for (std::uint32_t i = 0; i < audio->GetInPlugNum(); ++i) carriesAudio |= connected(audio->GetAudioIn(i));
            for (std::uint32_t i = 0; i < audio->GetOutPlugNum(); ++i) carriesAudio |= connected(audio->GetAudioOut(i));
            // A node without word-clock plugs both ways has no word clock to connect.
            const CTarnWClkNode& clock = *audio->GetWClkNode();
            const bool hasPlugs = clock.GetWClkIn(0) != nullptr && clock.GetWClkOut(0) != nullptr;
            if (!carriesAudio || !hasPlugs || ClockConnected(clock, true) || ClockConnected(clock, false)) continue;
            if (firstFailing == nullptr) firstFailing = audio;
            if (clock.IsMasterNode() == 0) {
                failingSlave = audio;
                return true;
            }
        }
        return false;
    });
    CTarnAudioNode* failing = failingSlave != nullptr ? failingSlave : firstFailing;
    if (failing == nullptr) return 1;
    // The user has to find the device among many: the alert names it.
    ReportWithNodeName(patchbay_messages::kUnclockedAudio, failing, kCautionStyle);
    return 0;
}
