#include "PatchbayMessages.h"

#include <map>

#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnResources.h"

namespace {

const std::map<int, std::string>& Texts() {
    static const std::map<int, std::string> texts{
        {8, "Close the open attribute dialog first."},
        {16, "The device cannot run at this sample rate."},
        {24, "The computer cannot run at this sample rate."},
        {30, "The audio connections could not be made."},
        {31, "The MIDI connections could not be made."},
        {32, "The word clock connections could not be made."},
        {33, "The word clock state of a device is wrong:"},
        {40, "There is not enough isochronous bandwidth on the bus for these connections."},
        {72, "The FireWire bus speed does not match the speed of the devices."},
        {84, "A device carries audio but its word clock is not connected."},
    };
    return texts;
}

}  // namespace

const std::vector<std::string>& PatchbayMessageTexts() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> all(static_cast<std::size_t>(Texts().rbegin()->first));
        for (const auto& [number, text] : Texts()) all[static_cast<std::size_t>(number - 1)] = text;
        return all;
    }();
    return list;
}

bool RegisterPatchbayMessages() {
    return TarnRegisterStringList(PatchbayResourceIdsFor(langEnglish).STR_LanguageType, PatchbayMessageTexts());
}
