// What applying a configuration changes on the way and a refused apply must give back. A restore sets the
// file's sample rate on the devices and on the bus manager before it makes a single connection, and the
// computer's device makes a plug, with a stream on the computer and, for an output, a channel on the bus, for
// each connection to the computer before that connection is made. Disconnecting after a failure removes the
// connections and the computer's plugs they used, but a plug whose connection was refused stays, and the rates
// stay at the file's: the next patch by hand then meets a stream it did not ask for or a device at another rate.
//
// Noted on the network as the restore finds it, that is once every device is disconnected; given back once the
// failed restore has been disconnected again.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ITarnPlug;
}  // namespace VelmorTarn

class RestoreUndo {
public:
    // Notes the rates and the computer's plugs of the first bus manager; with none, nothing.
    explicit RestoreUndo(const std::vector<VelmorTarn::ITarnBusManager*>& busManagers);

    // Removes the plugs of the computer made since the note that no connection uses, with their streams; sets
    // the computer's other plugs back to their rates (the computer's streams each keep their own), every other
    // noted device still on the bus back to its rate, and the bus manager's recorded rate. A step that fails is
    // traced and the others still run: the failure of the restore is the one to report.
    void giveBack();

private:
    // A plug of the computer: direction, type and id (ids are never reused).
    using PlugKey = std::tuple<bool, UInt32, UInt32>;
    static PlugKey keyOf(VelmorTarn::ITarnPlug* plug);

    static VelmorTarn::ITarnDevice* findComputer(const std::vector<VelmorTarn::ITarnDevice*>& devices);
    void noteComputerPlugs(VelmorTarn::ITarnDevice* computer);
    void removeNewComputerPlugs(VelmorTarn::ITarnDevice* computer);
    void restoreComputerPlugRates(VelmorTarn::ITarnDevice* computer);
    void restoreDeviceRates(const std::vector<VelmorTarn::ITarnDevice*>& devices);

    VelmorTarn::ITarnBusManager* m_busManager = nullptr;
    UInt32 m_busRate = 0;
    // By GUID: a bus reset during the restore may replace the device objects. The computer is not among them.
    std::map<UInt64, UInt32> m_deviceRates;
    // Every plug the computer had, with its rate (0: none known, as for a clock plug).
    std::map<PlugKey, UInt32> m_computerPlugRates;
};
