// Follows the mouse on every event and tells the pane under it, and that pane's attachments, that the mouse
// entered it (950), stays within it (951) or left it (952); the parameter is the mouse in port coordinates.
// One runs for the program's whole life.
#pragma once

#include "LPeriodical.h"
#include "PPTypes.h"

class LPane;
class LWindow;

enum : MessageT {
    msg_MouseEntered = 950,
    msg_MouseWithin = 951,
    msg_MouseLeft = 952,
};

class LHintMouseTracker : public LPeriodical {
public:
    LHintMouseTracker();
    ~LHintMouseTracker() override;

    // On: of overlapping panes the innermost one lying wholly inside the one found before wins. Off: the pane
    // under the mouse as clicks find it.
    void SetOverlapSearch(bool on) { mOverlapSearch = on; }
    bool GetOverlapSearch() const { return mOverlapSearch; }

    void SpendTime(const EventRecord& event) override;

private:
    LPane* FindOverlappingPane(LWindow* window, Point portPoint) const;

    bool mOverlapSearch = true;
};
