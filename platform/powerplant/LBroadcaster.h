// Broadcasters tell their listeners of a message at once, in the order the listeners were added. A broadcaster
// that goes away tells its listeners with msg_BroadcasterDied (202) and itself as the parameter.
#pragma once

#include <vector>

#include "PPTypes.h"

class LListener;

class LBroadcaster {
public:
    LBroadcaster() = default;
    LBroadcaster(const LBroadcaster&) = delete;
    LBroadcaster& operator=(const LBroadcaster&) = delete;
    virtual ~LBroadcaster();

    void AddListener(LListener* listener);
    void RemoveListener(LListener* listener);
    bool HasListener(const LListener* listener) const;
    void StartBroadcasting() { mIsBroadcasting = true; }
    void StopBroadcasting() { mIsBroadcasting = false; }
    bool IsBroadcasting() const { return mIsBroadcasting; }

    virtual void BroadcastMessage(MessageT message, void* param = nullptr);

private:
    friend class LListener;
    void ForgetListener(LListener* listener);

    std::vector<LListener*> mListeners;
    bool mIsBroadcasting = true;
};

class LListener {
public:
    LListener() = default;
    LListener(const LListener&) = delete;
    LListener& operator=(const LListener&) = delete;
    virtual ~LListener();

    virtual void ListenToMessage(MessageT message, void* param) = 0;

    void StartListening() { mIsListening = true; }
    void StopListening() { mIsListening = false; }
    bool IsListening() const { return mIsListening; }

private:
    friend class LBroadcaster;
    std::vector<LBroadcaster*> mBroadcasters;
    bool mIsListening = true;
};
