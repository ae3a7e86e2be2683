#include "JoinRefusal.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "ETarnException.h"
#include "JoinRequest.h"

namespace tarn_test::studios {

namespace {

std::string shortageText(const JoinShortage& shortage) {
    static const char* const kParts[] = {"nothing", "the device", "the computer", "a part outside the join"};
    return std::string("; ") + kParts[static_cast<int>(shortage.part)] + " short of " +
           (shortage.channels ? "channels" : "units");
}

// Whether each stream made can be a stream of the layout, at most as full.
bool within(std::vector<int> made, std::vector<int> layout) {
    if (made.size() > layout.size()) return false;
    std::sort(made.begin(), made.end());
    std::sort(layout.begin(), layout.end());
    do {
        if (std::equal(made.begin(), made.end(), layout.begin(), std::less_equal<>())) return true;
    } while (std::next_permutation(layout.begin(), layout.end()));
    return false;
}

}  // namespace

JoinRefusalJudgement judgeRefusedJoin(const GeneratedStudio& studio, const RefusedJoin& join) {
    JoinRefusalJudgement judged;
    const std::string caption = "Errors connecting device " + join.label + ": ";
    if (!holdsRate(join.kind->rates, static_cast<int>(join.rate))) {
        judged.truthful.insert(caption + VelmorTarn::ETarnUnsupportedSampleRate().getDescription());
        return judged;
    }
    const std::vector<int> made = join.computer->madeAtTheirFullest();
    for (const std::vector<int>& layout : join.layouts) {
        if (!within(made, layout)) continue;
        std::vector<int> streams = join.computer->heldBefore();
        streams.insert(streams.end(), layout.begin(), layout.end());
        const StreamRequest request = join.requestWith(streams);
        const BusVerdict verdict = judgeBus(studio, request);
        judged.verdicts += "\n  " + testing::PrintToString(layout) + ": " + verdict.text();
        // A device that sent before finds too few only where the join slows the bus down: what it lacks is the
        // join's.
        StreamRequest before = request;
        before.senders.pop_back();
        before.connected.erase(join.guid);
        const bool slowsDown = judgeBus(studio, before).speed > verdict.speed;
        const JoinShortage shortage =
            shortageOfJoin(verdict, static_cast<int>(layout.size()),
                           joinKeepsTheOutputRunning(*join.kind, static_cast<int>(join.rate), join.sentBefore),
                           slowsDown);
        judged.verdicts += shortageText(shortage);
        using Part = JoinShortage::Part;
        if (shortage.part != Part::Device && shortage.part != Part::Computer) continue;
        const std::string named = shortage.part == Part::Device ? join.label : kCouplaComputerLabel;
        const std::string cause = shortage.channels ? VelmorTarn::ETarnNoIsochChannels().getDescription()
                                                    : VelmorTarn::ETarnDeviceNoResources().getDescription();
        judged.truthful.insert(caption + "Device '" + named + "'\n " + cause);
    }
    judged.madeMoreThanAnyLayout = judged.verdicts.empty();
    return judged;
}

}  // namespace tarn_test::studios
