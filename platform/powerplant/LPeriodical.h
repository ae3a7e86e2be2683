// Periodicals get time from the event loop: idlers when no event is waiting, repeaters on every pass.
#pragma once

#include "PPTypes.h"

class LPeriodical {
public:
    LPeriodical() = default;
    LPeriodical(const LPeriodical&) = delete;
    LPeriodical& operator=(const LPeriodical&) = delete;
    virtual ~LPeriodical();

    virtual void SpendTime(const EventRecord& event) = 0;

    virtual void StartIdling();
    virtual void StopIdling();
    bool IsIdling() const;
    virtual void StartRepeating();
    virtual void StopRepeating();
    bool IsRepeating() const;

    // Gives time to every idler or every repeater once; one that starts or stops others meanwhile is safe.
    static void DevoteTimeToIdlers(const EventRecord& event);
    static void DevoteTimeToRepeaters(const EventRecord& event);
};

// Whether any idler or repeater is installed: the event loop then hands out null events when no event comes.
bool TarnPPHasPeriodicals();
