// A progress bar: the value's share of [minimum, maximum] filled from the left; an indeterminate bar shows
// stripes instead.
#pragma once

#include "LControl.h"

class LProgressBar : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x70626172;  // 'pbar'

    LProgressBar(const SPaneInfo& info, SInt32 value, SInt32 minimum, SInt32 maximum, bool indeterminate = false);
    // From a layout (PPobLayout::ProgressBar): the control's data, then the indeterminate flag.
    explicit LProgressBar(LStream* stream);

    void SetIndeterminateFlag(bool indeterminate, bool refresh);
    bool IsIndeterminate() const { return mIndeterminate; }
    void SetMaxValue(SInt32 maximum) override;

protected:
    void ClickSelf(const SMouseDownEvent&) override {}
    void DrawSelf() override;

private:
    bool mIndeterminate = false;
};
