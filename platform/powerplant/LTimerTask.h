// A task run by an event-loop timer: installed on an event loop with a first delay and a repeat interval, it
// calls DoTimerTask each time the timer fires, until it is removed or destroyed. TTimerTask calls a member
// function of an object instead. The user data is the owner's to set and read; the task never touches it.
#pragma once

#include "CarbonTimers.h"

class LTimerTask {
public:
    LTimerTask() = default;
    LTimerTask(const LTimerTask&) = delete;
    LTimerTask& operator=(const LTimerTask&) = delete;
    // Removes the timer: a destroyed task is never called.
    virtual ~LTimerTask();

    // Installs the timer (a task installed before is removed first); the first run comes after delay seconds,
    // then one every interval seconds (0: once). The loop's status.
    OSStatus Install(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval);
    void Remove();
    bool IsInstalled() const { return mTimer != nullptr; }

    void SetUserData(void* data) { mUserData = data; }
    void* GetUserData() const { return mUserData; }

protected:
    virtual void DoTimerTask() = 0;

private:
    static void Fire(EventLoopTimerRef timer, void* task);

    EventLoopTimerRef mTimer = nullptr;
    void* mUserData = nullptr;
};

template <class T>
class TTimerTask : public LTimerTask {
public:
    using Callback = void (T::*)(LTimerTask* task);

    TTimerTask(T* object, Callback callback) : mObject(object), mCallback(callback) {}

protected:
    void DoTimerTask() override { (mObject->*mCallback)(this); }

private:
    T* mObject;
    Callback mCallback;
};
