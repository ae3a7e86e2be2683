// What the demo's patch has made so far, so that a patch refused part way (a connection whose streams the bus has no
// room for, a device that cannot run at the patch's rate) is taken back whole rather than left half made: every
// connection it made is undone, the last first, the streams it had the computer make go with them, the rate it set
// goes back and the computer runs its streams again, so that the network, and the bus's channels and bandwidth with
// it, are as they were before the patch. A step of the taking back that fails is said, with what it leaves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ITarnPlug;
}  // namespace VelmorTarn

namespace demo {

// The computer stops its streams and starts them again: what its output holds is worked out again for the streams
// it has now.
void restartStreams(VelmorTarn::ITarnDevice* computer);

class PatchTakeBack {
public:
    explicit PatchTakeBack(VelmorTarn::ITarnBusManager& busManager) : m_busManager(busManager) {}

    // The bus manager's rate before the patch set another.
    void rateWas(UInt32 rate);
    // A plug the computer made for the patch (its stream goes with the plug's last connection, or with the plug).
    void computerPlugMade(bool isDst, UInt32 plugType, UInt32 plugId);
    // `from->connect(to)` was made; `text` names the connection as the patch's messages do.
    void connected(VelmorTarn::ITarnPlug* from, VelmorTarn::ITarnPlug* to, const std::string& text);

    // Undoes everything recorded, the last first. What to say after the refusal: how much was taken back ("; the
    // demo took back the 2 connections the patch had made, leaving the network as it was"), or each step that failed
    // with its cause ("; taking back KSV (0x4C7E15F000070001) clock out 1 -> ... failed: code 1002 (...)"); empty
    // where the patch had made no connection and nothing failed.
    std::string takeBack();

private:
    struct Step {
        std::string what;  // "taking back KSV (...) clock out 1 -> ...", for a failure
        std::function<void()> undo;
        VelmorTarn::ITarnDevice* blamed;  // where the bus has no room for a device's streams, that device
        bool connection;                  // the step takes back a connection
    };

    VelmorTarn::ITarnBusManager& m_busManager;
    std::vector<Step> m_steps;
    bool m_computerTookPart = false;
};

}  // namespace demo
