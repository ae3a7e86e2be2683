#include "AlertLines.h"

#include "CTarnCMBusContainer.h"
#include "SampleRateNote.h"

std::string withLine(const std::string& text, const std::string& line) {
    if (text.empty() || line.empty()) return text + line;
    return text + "\n" + line;
}

std::string devicesElsewhere(CTarnCMBusContainer* container, const std::map<UInt64, DeviceFacts>& facts) {
    if (container == nullptr) return {};
    try {
        return otherInterfaceNote(container->devicesOnOtherInterfaces(), facts);
    } catch (...) {
        return {};  // a computer that cannot list its interfaces has none to name
    }
}

std::string devicesElsewhere(CTarnCMBusContainer* container) {
    std::map<UInt64, DeviceFacts> facts;
    try {
        if (container != nullptr) facts = deviceFactsOf(*container);
    } catch (...) {
        // A device that went away: the others are named by their models alone.
    }
    return devicesElsewhere(container, facts);
}
