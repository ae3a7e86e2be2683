// libFuzzer entry point: any bytes, as a configuration file's text, through the reader, the placeholders made
// from what it read, and the device metadata that a restored configuration brings along. Whatever comes in,
// nothing may crash, leak or hang; the read tree is walked in full so that a dangling link shows up under the
// address sanitizer.
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "DeviceMetadataHelper.h"
#include "FakeNetwork.h"
#include "FuzzInputText.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnPlugRead.h"

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

std::size_t itemCount(TarnOpaqueMetadataContainer* container) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    if (container != nullptr) container->getData(items, VelmorTarn::ITarnOpaqueMetadata::MetadataInfo{});
    return items.size();
}

// Touches every object and link of the tree.
std::size_t walk(TarnConfigurationRead* configuration) {
    std::size_t total = configuration->m_plugMap.size();
    for (TarnBusManagerRead* bus : configuration->m_network->m_busManagers) {
        total += bus->m_nickname.size() + itemCount(bus->m_metadataContainer);
        for (TarnDeviceRead* device : bus->m_devices) {
            total += device->m_guid + device->m_kind + device->clockmaster() + device->hasOutputConnections() +
                     itemCount(device->m_metadataContainer);
            for (TarnPlugRead* plug : device->m_plugs) {
                total +=
                    plug->m_halID.size() + plug->m_dataTypeCapabilities.size() + itemCount(plug->m_metadataContainer);
                for (TarnPlugRead* peer : plug->m_connectedPlugs) total += peer->m_uniqueStreamEndpointID.size();
            }
        }
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader traces to standard output and warns through Qt; neither helps a fuzzing run.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QString> text = fuzz_input::configurationTextOf(bytes);
    if (text) {
        Reader reader;
        reader.read(*text);
        walk(reader.getConfiguration());
        // What the restorer does with a read device that has no live counterpart.
        for (TarnBusManagerRead* bus : reader.getConfiguration()->m_network->m_busManagers) {
            for (TarnDeviceRead* device : bus->m_devices) {
                TarnPlaceholderDevice placeholder;
                try {
                    placeholder.populateFromReadDevice(device);
                } catch (ETarnCode) {
                    // a plug of a type the model does not know
                }
            }
        }
    }
    tarn_test::FakeDevice device(1);
    device.addMetadata(bytes.toStdString(), DeviceMetadataHelper::metadataInfo());
    DeviceMetadataHelper helper(&device);
    helper.populateFromDeviceMetadata();
    try {
        DeviceMetadataHelper(&device).buildMetadataForDevice();
    } catch (ETarnCode) {
        // a property the fake refuses: the same answer a transporter gives
    }
    return 0;
}
