// A device's sample rate changed as a person changes it: the audio attribute dialog the main window opens on the
// device's node, the rate of the menu label chosen, then OK, the record applied as the main window applies it.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "AttrDialogSupport.h"
#include "CAudioAttrDlog.h"
#include "CRoutaMainWind.h"
#include "LPopupButton.h"
#include "PatchbayResourceIds.h"
#include "RoutaCommandRecords.h"
#include "StDialogHandler.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"

namespace document_test {

// The label is the rate menu's (" 96   kHz", " 88.2 kHz"); the dialog must hand back `hertz` for it.
inline void ChooseRateInAttributeDialog(CRoutaMainWind& window, CTarnAppMgr& manager, CTarnAudioNode& node,
                                        const std::string& label, std::uint32_t hertz) {
    TarnBundleTable devices("Device");
    StDialogHandler handler(PatchbayResources().PPob_AudioAttributesDlg, &window);
    auto* dialog = dynamic_cast<CAudioAttrDlog*>(handler.GetDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->SetData(&node, &manager, devices.Array());
    LPopupButton* rates = attrdialog::PopupOf(dialog, CAudioAttrDlog::kRate);
    ASSERT_NE(rates, nullptr);
    for (SInt32 i = 1; i <= rates->GetMaxValue(); ++i) {
        if (rates->GetItemText(static_cast<SInt16>(i)) == label) rates->SetCurrentMenuItem(i);
    }
    // What the main window does with the dialog's OK.
    SChangeNodeAttrParam record;
    record.sampleRate = node.GetCurrentFs();
    record.inputPlugs = node.GetInPlugNum();
    record.outputPlugs = node.GetOutPlugNum();
    dialog->GetData(record);
    ASSERT_EQ(record.sampleRate, hertz);
    window.ChangeNodeAttribute(&record);
}

}  // namespace document_test
