// A progress model: a range, a position and a step. Long model operations advance it; every new position is
// passed on to the commander that shows the progress (the main window), which moves its progress window's bar.
#pragma once

#include "MacTypes.h"

class LCommander;

// The commander that shows a progress model's positions (the main window): the position is counted from the
// model's lower bound.
class CProgressTarget {
public:
    virtual void SetPosProgressBarWinddow(UInt32 position) = 0;

protected:
    ~CProgressTarget() = default;
};

class CProgressCtrl {
public:
    static constexpr SInt32 kDefaultStep = 10;

    CProgressCtrl() = default;
    CProgressCtrl(const CProgressCtrl&) = delete;
    CProgressCtrl& operator=(const CProgressCtrl&) = delete;
    virtual ~CProgressCtrl() = default;

    // Stores both bounds; the position stays and nobody is told.
    void SetRange(SInt16 lower, SInt16 upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const { return mPosition; }
    // The previous step.
    int SetStep(int step);
    // Null ends the notification.
    void SetTarget(LCommander* target) { mTarget = target; }
    LCommander* GetTarget() const { return mTarget; }
    // The position, cut at the upper bound (not at the lower one); the previous position. Only a target that
    // shows progress (the main window) is told, of the position less the lower bound.
    int SetPos(int pos);
    int StepIt() { return SetPos(mPosition + mStep); }
    int OffsetPos(int delta) { return SetPos(mPosition + delta); }

private:
    SInt32 mLower = 0;
    SInt32 mUpper = 0;
    SInt32 mPosition = 0;
    SInt32 mStep = kDefaultStep;
    LCommander* mTarget = nullptr;
};
