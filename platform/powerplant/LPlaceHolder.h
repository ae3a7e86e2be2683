// Views with one extra job: a place holder that takes in one occupant pane, and an off-screen view (which draws
// like any view here: every port is already off screen).
#pragma once

#include "LView.h"

class LPlaceHolder : public LView {
public:
    static constexpr ClassIDT class_ID = 0x706C6163;  // 'plac'

    LPlaceHolder(const SPaneInfo& pane, const SViewInfo& view);
    explicit LPlaceHolder(LStream* stream);
    ~LPlaceHolder() override;

    // Moves the pane into the place holder's frame (its old place is remembered) and hides the holder's others.
    void InstallOccupant(LPane* occupant);
    // Puts the occupant back where it was and returns it; null when there is none.
    LPane* RemoveOccupant();
    LPane* GetOccupant() const { return mOccupant; }

private:
    LPane* mOccupant = nullptr;
    LView* mOldSuper = nullptr;
    SPoint32 mOldLocation = {0, 0};
    SDimension16 mOldSize = {0, 0};
};

class LOffscreenView : public LView {
public:
    static constexpr ClassIDT class_ID = 0x6F666676;  // 'offv'
    using LView::LView;
};
