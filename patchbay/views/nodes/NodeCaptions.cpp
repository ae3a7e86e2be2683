/*
 * Formats the clock and rate texts and puts them into a box's panes, which are looked up by ID. A
 * pane that is not found is skipped, so a layout may leave it out.
 */
#include "NodeCaptions.h"

#include <cstdio>

#include "LCicnButton.h"
#include "LString.h"
#include "LView.h"
#include "NodeViewIds.h"
#include "TarnWClkNode.h"

namespace nodeview {

std::string ClockCaption(bool master, std::uint32_t clockNo, bool leadingBlank) {
    char text[32];
    if (master) {
        std::snprintf(text, sizeof text, "MASTER-%d", static_cast<int>(clockNo));
    } else {
        std::snprintf(text, sizeof text, leadingBlank ? " SLAVE-%d" : "SLAVE-%d", static_cast<int>(clockNo));
    }
    return text;
}

std::string RateCaption(std::uint32_t hertz) {
    char text[32];
    // 48000 is padded to three places as " 48 kHz", while 44100 leaves a remainder and becomes
    // "44.1 kHz".
    if (hertz % 1000 == 0) {
        std::snprintf(text, sizeof text, "%3d kHz", static_cast<int>(hertz / 1000));
    } else {
        // In single precision, as the rate has always been shown.
        const float khz = static_cast<float>(hertz) / 1000.0f;
        std::snprintf(text, sizeof text, "%3.1f kHz", static_cast<double>(khz));
    }
    return text;
}

void ShowClockState(LView& box, const CTarnWClkNode* clock, bool disabled, bool leadingBlank) {
    // A null clock node is shown as a slave with number 0.
    const bool master = clock != nullptr && clock->IsMasterNode() != 0;
    const std::uint32_t number = clock != nullptr ? clock->GetWClockNo() : 0;
    if (LPane* caption = box.FindPaneByID(kClockCaption)) {
        caption->SetDescriptor(LStr255(ClockCaption(master, number, leadingBlank).c_str()));
        caption->Refresh();
    }
    if (auto* button = dynamic_cast<LCicnButton*>(box.FindPaneByID(kMasterButton))) {
        // Disabled is tested before master, so a disabled box hides its role and has one icon for
        // both states. Otherwise the first icon is the present role and the second the opposite
        // one.
        if (disabled) {
            button->SetCicns(kCicnMasterOff, kCicnMasterOff);
        } else if (master) {
            button->SetCicns(kCicnMaster, kCicnSlave);
        } else {
            button->SetCicns(kCicnSlave, kCicnMaster);
        }
        button->Refresh();
    }
}

void ShowRate(LView& box, std::uint32_t hertz) {
    if (LPane* caption = box.FindPaneByID(kRateCaption)) {
        caption->SetDescriptor(LStr255(RateCaption(hertz).c_str()));
        caption->Refresh();
    }
}

}  // namespace nodeview
