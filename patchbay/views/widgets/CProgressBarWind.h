// The progress window: a window holding one progress bar, pane 1. Every operation does nothing (and GetPos
// answers 0) when the layout gave no bar.
#pragma once

#include "LWindow.h"

class LProgressBar;

class CProgressBarWind : public LWindow {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("PrBW");
    static constexpr PaneIDT kProgressBarPane = 1;

    explicit CProgressBarWind(LStream* stream) : LWindow(stream) {}

    // The bar's maximum; its minimum stays as the layout gives it.
    void SetRange(UInt32 maximum);
    SInt32 GetPos() const;
    // Both show the new value at once, without waiting for an update.
    void SetPos(SInt32 value);
    void StepPos(SInt32 delta);
    LProgressBar* GetProgressBar() const { return mProgressBar; }

protected:
    void FinishCreateSelf() override;

private:
    LProgressBar* mProgressBar = nullptr;
};
