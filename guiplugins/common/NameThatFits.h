// Whether a device keeps a name typed into its dialog whole: the device keeps as many bytes of its nickname's UTF-8
// as its family's register holds (NicknameRegisters.h), and a longer name would come back from it shortened. A name
// that does not fit is refused before anything is written, with a message through the answerer saying how many
// bytes it takes and how many the device keeps, so that the person can shorten it.
#pragma once

#include <string>

namespace VelmorTarn {
class ITarnDevice;
}

namespace guiplugins {

// True when the device keeps the name whole, or when the registers do not know the device (or it cannot say which
// it is); otherwise the person is told, and false.
bool nameFitsTheDevice(VelmorTarn::ITarnDevice* device, const std::string& name);

}  // namespace guiplugins
