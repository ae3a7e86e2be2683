/*
 * Looks up the bar once the window is created, starts it as a determinate bar at 0 and drives it
 * through a pointer that stays null if the pane is missing or of another type.
 */
#include "CProgressBarWind.h"

#include "LProgressBar.h"

void CProgressBarWind::FinishCreateSelf() {
    LWindow::FinishCreateSelf();
    mProgressBar = dynamic_cast<LProgressBar*>(FindPaneByID(kProgressBarPane));
    if (mProgressBar != nullptr) {
        mProgressBar->SetValue(0);
        mProgressBar->SetIndeterminateFlag(false, true);
    }
}

void CProgressBarWind::SetRange(UInt32 maximum) {
    // The bar takes a signed maximum, so the value must not exceed 2147483647.
    if (mProgressBar != nullptr) mProgressBar->SetMaxValue(static_cast<SInt32>(maximum));
}

SInt32 CProgressBarWind::GetPos() const { return mProgressBar != nullptr ? mProgressBar->GetValue() : 0; }

void CProgressBarWind::SetPos(SInt32 value) {
    if (mProgressBar == nullptr) return;
    mProgressBar->SetValue(value);
    UpdatePort();
}

void CProgressBarWind::StepPos(SInt32 delta) {
    if (mProgressBar == nullptr) return;
    mProgressBar->SetValue(mProgressBar->GetValue() + delta);
    UpdatePort();
}
