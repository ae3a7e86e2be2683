// The application of the sample programs: it quits when its window closes.
#pragma once

#include "LApplication.h"

class QuitOnCloseApp : public LApplication {
public:
    bool AllowSubRemoval(LCommander*) override {
        mState = programState_Quitting;
        return true;
    }
};
