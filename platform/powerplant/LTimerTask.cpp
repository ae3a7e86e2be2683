/*
 * Wraps one Carbon event-loop timer, passing the task itself as the timer's user data so the
 * static callback can reach the virtual DoTimerTask.
 */
#include "LTimerTask.h"

LTimerTask::~LTimerTask() { Remove(); }

OSStatus LTimerTask::Install(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval) {
    Remove();
    return InstallEventLoopTimer(loop, delay, interval, &LTimerTask::Fire, this, &mTimer);
}

void LTimerTask::Remove() {
    if (mTimer != nullptr) {
        RemoveEventLoopTimer(mTimer);
        mTimer = nullptr;
    }
}

void LTimerTask::Fire(EventLoopTimerRef, void* task) { static_cast<LTimerTask*>(task)->DoTimerTask(); }
