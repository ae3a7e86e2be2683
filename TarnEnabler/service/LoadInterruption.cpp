/*
 * Answers through tCMS whether a bus reset interrupted a load.
 */
#include "LoadInterruption.h"

#include "tCMS.h"

namespace VelmorTarn {

bool busResetInterruptedTheLoad(ItCMS& service) {
    // Null for any other ItCMS class, which yields false.
    const auto* own = dynamic_cast<const tCMS*>(&service);
    return own != nullptr && own->interruptedByBusReset();
}

}  // namespace VelmorTarn
