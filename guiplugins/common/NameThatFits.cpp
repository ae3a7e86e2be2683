/*
 * Checks the byte length of a nickname against what the device's register holds, found from the
 * vendor and model IDs, and tells the person when it is too long. The callers write the name only
 * on true.
 */
#include "NameThatFits.h"

#include <cstddef>
#include <exception>

#include "Answerer.h"
#include "ETarnException.h"
#include "ITarnDevice.h"
#include "NicknameRegisters.h"
#include "TransporterModelID.h"

namespace guiplugins {
namespace {

// The bytes the device keeps of a nickname; 0 when that is not known.
std::size_t bytesKept(VelmorTarn::ITarnDevice* device) {
    // A device that cannot report its IDs ends at 0, which nameFitsTheDevice takes as no known
    // limit.
    try {
        const TransporterModelID id = device->getHALID();
        return nicknames::NicknameBytesOf(id.vendorID, id.modelID);
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace

bool nameFitsTheDevice(VelmorTarn::ITarnDevice* device, const std::string& name) {
    const std::size_t bytes = bytesKept(device);
    // size() counts UTF-8 bytes, not characters: "é" takes two. A name of exactly the kept length
    // fits.
    if (bytes == 0 || name.size() <= bytes) return true;
    platform::Question question;
    question.caption = "Name";
    question.text = "The name \"" + name + "\" takes " + std::to_string(name.size()) + " bytes, and the device keeps " +
                    std::to_string(bytes) + ": it would be cut on the device. Shorten it, then click Close.";
    question.icon = platform::AlertIcon::Caution;
    question.choices = {{"OK"}};
    question.defaultChoice = 0;
    question.cancelChoice = 0;
    platform::Ask(question);
    return false;
}

}  // namespace guiplugins
