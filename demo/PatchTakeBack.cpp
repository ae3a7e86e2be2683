/*
 * Keeps a list of undo closures for the changes a patch makes and runs them in reverse when asked.
 * takeBack passes each closure through whatFailed, which turns an exception into text, so one
 * failed step does not keep the earlier ones from being undone. A plug has to be recorded before
 * its connections, because the reversal then disconnects first and finds the plug unused.
 */
#include "PatchTakeBack.h"

#include <algorithm>
#include <exception>

#include "ETarnException.h"
#include "FailureText.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"

namespace demo {

namespace {

constexpr bool kOut = false;
constexpr bool kIn = true;

// "; taking back ... failed: code 1002 (...)" when the step fails, naming the device whose streams found no room
// where the bus had none for them; empty when it succeeds.
template <class Step>
std::string whatFailed(const std::string& step, VelmorTarn::ITarnDevice* blamed, Step run) {
    const auto failed = [&](const std::string& why) { return "; " + step + " failed: " + why; };
    try {
        run();
    } catch (ETarnCode code) {
        return failed(describeFailure(code, blamed));
    } catch (VelmorTarn::ETarnException& failure) {
        return failed(describeFailure(VelmorTarn::OSStatusOfETarnException(failure), blamed));
    } catch (const std::exception& error) {
        return failed(error.what());
    } catch (...) {
        return failed("a failure the demo has no text for");
    }
    return {};
}

std::string connections(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " connection" : " connections");
}

}  // namespace

void restartStreams(VelmorTarn::ITarnDevice* computer) {
    computer->stop(kIn);
    computer->stop(kOut);
    computer->start(kOut);
    computer->start(kIn);
}

void PatchTakeBack::rateWas(UInt32 rate) {
    // Recorded before the new rate is set, so a throw from that call is covered as well.
    m_steps.push_back({"setting the rate back to " + std::to_string(rate) + " Hz",
                       [this, rate] { m_busManager.setSampleRate(rate); }, nullptr, false});
}

void PatchTakeBack::computerPlugMade(bool isDst, UInt32 plugType, UInt32 plugId) {
    m_computerTookPart = true;
    // A plug whose last connection went has gone with it; one that never had a connection goes here.
    m_steps.push_back({"taking back the computer's stream", [this, isDst, plugType, plugId] {
                           VelmorTarn::ITarnDevice* computer = m_busManager.getConnectionManagerDevice();
                           // Looked up by id when the undo runs, since a stored plug pointer could
                           // be dangling by then.
                           std::vector<unsigned int> ids;
                           computer->getPlugIds(isDst, plugType, ids);
                           if (std::find(ids.begin(), ids.end(), plugId) == ids.end()) return;
                           std::vector<VelmorTarn::ITarnPlug*> peers;
                           computer->getPlug(isDst, plugType, plugId)->getConnections(peers);
                           // Peers remain where a disconnect failed; the plug is then kept, and
                           // that connection's own step has reported the cause.
                           if (peers.empty()) computer->deleteDynamicPlug(isDst, 0, plugType, 0, plugId);
                       },
                       m_busManager.getConnectionManagerDevice(), false});
}

void PatchTakeBack::connected(VelmorTarn::ITarnPlug* from, VelmorTarn::ITarnPlug* to, const std::string& text) {
    // Either end may be the computer: fromComputer passes the device's input as `from`.
    if (from->getParentDevice()->isStreamingDriver() || to->getParentDevice()->isStreamingDriver()) {
        m_computerTookPart = true;
    }
    m_steps.push_back({"taking back " + text, [from, to] { from->disconnect(to, false); }, from->getParentDevice(),
                       true});
}

std::string PatchTakeBack::takeBack() {
    std::string failures;
    std::size_t made = 0;
    std::size_t undone = 0;
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        const std::string failed = whatFailed(step->what, step->blamed, step->undo);
        failures += failed;
        // Rate and plug steps add to the failures but not to the counts.
        if (!step->connection) continue;
        ++made;
        if (failed.empty()) ++undone;
    }
    // Comes after every undo, the rate's included, so the streams start on the final state.
    if (m_computerTookPart) {
        VelmorTarn::ITarnDevice* computer = m_busManager.getConnectionManagerDevice();
        failures += whatFailed("running the computer's streams again", computer, [&] { restartStreams(computer); });
    }
    m_steps.clear();
    m_computerTookPart = false;
    if (made == 0) return failures;
    if (failures.empty()) {
        return "; the demo took back the " + connections(made) + " the patch had made, leaving the network as it was";
    }
    // With two connections and one failed disconnect, made is 2 and undone is 1: "took back 1 of
    // the 2 connections", then the cause.
    return "; the demo took back " + std::to_string(undone) + " of the " + connections(made) +
           " the patch had made" + failures;
}

}  // namespace demo
