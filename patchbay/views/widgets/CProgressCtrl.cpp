/*
 * Stores a range, position and step, and reports each position set to a target able to show it.
 */
#include "CProgressCtrl.h"

#include "LCommander.h"

void CProgressCtrl::SetRange(SInt16 lower, SInt16 upper) {
    mLower = lower;
    mUpper = upper;
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = mLower;
    upper = mUpper;
}

int CProgressCtrl::SetStep(int step) {
    const int previous = mStep;
    mStep = step;
    return previous;
}

int CProgressCtrl::SetPos(int pos) {
    const int previous = mPosition;
    // With a range of 10 to 50, SetPos(70) stores 50 and the target is told 40.
    mPosition = pos < mUpper ? pos : mUpper;
    if (auto* shower = dynamic_cast<CProgressTarget*>(mTarget)) {
        shower->SetPosProgressBarWinddow(static_cast<UInt32>(mPosition - mLower));
    }
    return previous;
}
