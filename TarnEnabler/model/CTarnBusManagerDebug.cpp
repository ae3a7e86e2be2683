// The bus manager's diagnostic dump of its devices and their plugs with their connections.
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "CTarnBusManager.h"
#include "CTarnDevice.h"
#include "ITarnPlug.h"

namespace {

void dumpPlugs(VelmorTarn::ITarnDevice& device, bool isDst, std::ostream& out) {
    out << (isDst ? "In:" : "Out:") << std::endl;
    std::vector<UInt32> types;
    device.getPlugTypeList(isDst, types);
    for (UInt32 type : types) {
        out << "\tPlug Type: " << type << std::endl;
        std::vector<unsigned int> ids;
        device.getPlugIds(isDst, type, ids);
        for (unsigned int id : ids) {
            VelmorTarn::ITarnPlug* plug = device.getPlug(isDst, type, id);
            if (plug == nullptr) continue;
            out << "\t\tPlug Name: " << plug->getPlugName() << " ID " << plug->getPlugID();
            if (type != VelmorTarn::kPlugTypeWordClock) out << " SeqNo " << plug->getSequenceNumber();
            out << " IsochChan " << plug->getIsochChannel() << std::endl;
            std::vector<VelmorTarn::ITarnPlug*> peers;
            plug->getConnections(peers);
            for (VelmorTarn::ITarnPlug* peer : peers) {
                out << "\t\t\t===> Plug Name: " << peer->getPlugName() << " ID " << peer->getPlugID();
                // An input clock plug carries no sequence.
                if (peer->getPlugType() != VelmorTarn::kPlugTypeWordClock || !peer->isDestination()) {
                    out << " SeqNo " << peer->getSequenceNumber();
                }
                out << " IsochChan " << peer->getIsochChannel() << std::endl;
            }
        }
    }
}

// Whatever stream the caller gave, the device dump goes to standard output.
void dumpDevice(VelmorTarn::ITarnDevice& device) {
    std::ostream& out = std::cout;
    out << "Got name strings \n";
    std::map<unsigned int, std::string> names;
    device.enumerateNameStrings(names);
    for (const auto& [index, text] : names) {
        out << "\t " << text << " = '" << device.getNameString(index) << "'" << std::endl;
    }
    out << "Plugs:" << std::endl << "------" << std::endl;
    dumpPlugs(device, false, out);
    dumpPlugs(device, true, out);
}

}  // namespace

std::ostream& CTarnBusManager::debug(std::ostream& out) {
    out << "BusManager: Device list" << std::endl << "-----------------------" << std::endl;
    for (const auto& [guid, data] : m_deviceMap) {
        out << "Device - key " << guid << std::endl;
        debugDevice(*data->getDevice());
    }
    debugDevice(m_connectionManagerDevice);
    return out;
}

void CTarnBusManager::debugDevice(VelmorTarn::ITarnDevice& device) { dumpDevice(device); }

std::ostream& operator<<(std::ostream& out, CTarnBusManager& busManager) { return busManager.debug(out); }

std::ostream& operator<<(std::ostream& out, CTarnBusManager::DeviceData& data) {
    out << "Device OID " << static_cast<void*>(data.getDeviceObject())
        << " pDevice: " << static_cast<void*>(data.getDevice()) << std::endl;
    dumpDevice(*data.getDevice());
    return out;
}

void debugSampleRate(UInt32 rate) { std::printf("Rate: %u\n", rate); }
