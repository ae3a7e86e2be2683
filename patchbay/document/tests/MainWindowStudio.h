// The document on a simulated studio in the patchbay's own main window, not the recording one: the program's
// resources registered, the port names left unchecked, the window shown in front and given an idle pass (it
// builds the hit-test map of its panel when shown).
#pragma once

#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "DocumentStudio.h"
#include "LPeriodical.h"
#include "RoutaProgramParts.h"
#include "RoutaResources.h"

namespace document_test {

class MainWindowStudio : public DocumentStudio {
protected:
    void SetUp() override {
        DocumentStudio::SetUp();
        ASSERT_TRUE(RegisterRoutaResources());
        CRoutaGUI::Initialize();
        UseRoutaMainWindow();
        CRoutaDoc::SetPortNameCheck([] {});
    }
    // The network's document (or the file's) opened in the main window, shown in front; a failure when the window
    // is not the patchbay's main window.
    void OpenInMainWindow(FSSpec* file = nullptr) {
        document = Open(file);
        window = dynamic_cast<CRoutaMainWind*>(document->GetWindow());
        ASSERT_NE(window, nullptr);
        window->Show();
        window->Select();
        Idle();
    }
    // An idle pass and a periodical pass (drops).
    static void Idle() {
        EventRecord idle{};
        LPeriodical::DevoteTimeToIdlers(idle);
        LPeriodical::DevoteTimeToRepeaters(idle);
    }

    CRoutaDoc* document = nullptr;
    CRoutaMainWind* window = nullptr;
};

}  // namespace document_test
