// The frame drawn around a pane while it (or the commander it stands for) is the keyboard target: a pane of its
// own, two pixels outside its host's frame, shown and hidden by its owner.
#pragma once

#include "LPane.h"

class LFocusBox : public LPane {
public:
    LFocusBox();
    // Puts the box into the host's super view around the host (alignFrame: take the host's frame, outset by 3).
    void AttachPane(LPane* host, bool alignFrame = true);
    LPane* GetHost() const { return mHost; }

protected:
    void DrawSelf() override;

private:
    LPane* mHost = nullptr;
};

