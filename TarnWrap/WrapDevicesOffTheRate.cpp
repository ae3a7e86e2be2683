// The enabler's pairing of a configuration file's devices with the bus's, asked of the file a program is about to
// load: the devices it would give a place that cannot run at the file's rate for it (devicesOffTheRate).
#include <algorithm>
#include <string>

#include <QString>

#include "ApplicableConfiguration.h"
#include "TarnWrapRates.h"
#include "WrapState.h"

int32_t WrapDevicesOffTheRate(const char* path, bool isTemplate, WrapDeviceOffTheRate* devices, uint32_t capacity) {
    try {
        std::string text;
        std::string why;
        if (path == nullptr || !VelmorTarn::readApplicableConfiguration(QString::fromLocal8Bit(path), text, why)) {
            return -1;
        }
        const std::vector<VelmorTarn::DeviceOffTheRate> off =
            VelmorTarn::devicesOffTheRate(text, wrapState().firstBusManager(), isTemplate);
        for (std::size_t i = 0; devices != nullptr && i < off.size() && i < capacity; ++i) {
            WrapDeviceOffTheRate& record = devices[i];
            record = WrapDeviceOffTheRate{};
            record.guid = off[i].device.guid;
            record.rate = off[i].rate;
            const std::size_t told = std::min<std::size_t>(off[i].rates.size(), TARN_WRAP_TOLD_RATES);
            std::copy_n(off[i].rates.begin(), told, record.rates);
            record.rateCount = static_cast<uint32_t>(told);
        }
        return static_cast<int32_t>(off.size());
    } catch (...) {
        return -1;
    }
}
