// What TarnRouta's application object needs around it in a test: the PowerPlant application, answers scripted, a
// screen of the Mac's size, the patchbay's messages, strings, pictures, dialogs and splash layout registered, its
// GUI initialised, and nothing left of an earlier test's beeps, Apple events or documents.
#pragma once

#include <gtest/gtest.h>

#include "Answerer.h"
#include "AppleEvents.h"
#include "CRoutaGUI.h"
#include "CSplashDlg.h"
#include "PPTestSupport.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayPictures.h"
#include "RecordingRoutaDoc.h"
#include "TarnCarbonTesting.h"
#include "TarnQuickDraw.h"
#include "TarnResources.h"

namespace routa_test {

inline void StageRoutaApp() {
    pptest::EnsureApplication();
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    platform::answerer::reset();
    const Rect screen{0, 0, 768, 1024};
    TarnQDSetScreen(&screen, 22);
    TarnForgetResources();
    ASSERT_TRUE(RegisterPatchbayMessages());
    ASSERT_TRUE(RegisterPatchbayStrings());
    ASSERT_TRUE(RegisterPatchbayPictures());
    RegisterPatchbayDialogs();
    RegisterSplashLayout();
    CRoutaGUI::Initialize();
    TarnSysBeepReset();
    TarnForgetSentAppleEvents();
    ForgetDocuments();
}

}  // namespace routa_test
