// The bus manager's diagnostic dump of its devices and their plugs with their connections.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "CTarnBusManager.h"
#include "CTarnDevice.h"
#include "ITarnPlug.h"
#include "TarnTrace.h"

namespace {

// Walks one direction of a device from plug type to plug id to plug to connected peers. Nothing is
// caught here, so an exception from any plug or device call ends the caller's dump as well.
void dumpPlugs(VelmorTarn::ITarnDevice& device, bool isDst) {
    TarnTrace("%s\n", isDst ? "In:" : "Out:");
    std::vector<UInt32> types;
    device.getPlugTypeList(isDst, types);
    for (UInt32 type : types) {
        TarnTrace("\tPlug Type: %u\n", type);
        std::vector<unsigned int> ids;
        // A CTarnDevice updates the container's plugs before it lists their ids, so the dump can
        // itself refresh the device's plugs.
        device.getPlugIds(isDst, type, ids);
        for (unsigned int id : ids) {
            VelmorTarn::ITarnPlug* plug = device.getPlug(isDst, type, id);
            if (plug == nullptr) continue;
            TarnTrace("\t\tPlug Name: %s ID %u", plug->getPlugName().c_str(), plug->getPlugID());
            // A clock plug listed under its own device gets no sequence number in either
            // direction, while a clock output met below as a peer does print one.
            if (type != VelmorTarn::kPlugTypeWordClock) TarnTrace(" SeqNo %u", plug->getSequenceNumber());
            TarnTrace(" IsochChan %u\n", plug->getIsochChannel());
            std::vector<VelmorTarn::ITarnPlug*> peers;
            plug->getConnections(peers);
            for (VelmorTarn::ITarnPlug* peer : peers) {
                TarnTrace("\t\t\t===> Plug Name: %s ID %u", peer->getPlugName().c_str(), peer->getPlugID());
                // An input clock plug carries no sequence.
                if (peer->getPlugType() != VelmorTarn::kPlugTypeWordClock || !peer->isDestination()) {
                    TarnTrace(" SeqNo %u", peer->getSequenceNumber());
                }
                TarnTrace(" IsochChan %u\n", peer->getIsochChannel());
            }
        }
    }
}

// Whatever stream the caller gave, the device dump goes to standard output as trace lines.
void dumpDevice(VelmorTarn::ITarnDevice& device) {
    TarnTrace("Got name strings \n");
    std::map<unsigned int, std::string> names;
    device.enumerateNameStrings(names);
    for (const auto& [index, text] : names) {
        // The enumeration supplies the label and the index, and the value is read separately. A
        // CTarnDevice enumerates with just a transporter but must be open for this read, and
        // raises otherwise.
        TarnTrace("\t %s = '%s'\n", text.c_str(), device.getNameString(index).c_str());
    }
    TarnTrace("Plugs:\n------\n");
    dumpPlugs(device, false);
    dumpPlugs(device, true);
}

}  // namespace

std::ostream& CTarnBusManager::debug(std::ostream& out) {
    out << "BusManager: Device list" << std::endl << "-----------------------" << std::endl;
    for (const auto& [guid, data] : m_deviceMap) {
        // The key follows the stream's number base, decimal by default, while updateDeviceMap()
        // traces GUIDs in hexadecimal: 0x10 there reads 16 here.
        out << "Device - key " << guid << std::endl;
        debugDevice(*data->getDevice());
    }
    // The computer's own node is not added to the map by updateDeviceMap(), so its device is
    // dumped separately, without a key line.
    debugDevice(m_connectionManagerDevice);
    return out;
}

void CTarnBusManager::debugDevice(VelmorTarn::ITarnDevice& device) { dumpDevice(device); }

std::ostream& operator<<(std::ostream& out, CTarnBusManager& busManager) { return busManager.debug(out); }

// Only the two addresses reach the given stream. The device is dereferenced for the rest, so the
// entry must hold one.
std::ostream& operator<<(std::ostream& out, CTarnBusManager::DeviceData& data) {
    out << "Device OID " << static_cast<void*>(data.getDeviceObject())
        << " pDevice: " << static_cast<void*>(data.getDevice()) << std::endl;
    dumpDevice(*data.getDevice());
    return out;
}

void debugSampleRate(UInt32 rate) { TarnTrace("Rate: %u\n", rate); }
