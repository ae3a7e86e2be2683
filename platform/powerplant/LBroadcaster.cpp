/*
 * Links broadcasters and listeners in both directions: each side holds plain pointers to the
 * other, and whichever is destroyed first takes itself out of the other's list. Messages are
 * delivered synchronously, from a copy of the list.
 */
#include "LBroadcaster.h"

#include <algorithm>

LBroadcaster::~LBroadcaster() {
    // Listeners hear of the death first, then forget the broadcaster.
    BroadcastMessage(msg_BroadcasterDied, this);
    for (LListener* listener : mListeners) {
        std::erase(listener->mBroadcasters, this);
    }
}

void LBroadcaster::AddListener(LListener* listener) {
    // A repeated add is ignored, so a listener hears a message once per broadcast.
    if (listener == nullptr || HasListener(listener)) {
        return;
    }
    mListeners.push_back(listener);
    listener->mBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
    std::erase(mListeners, listener);
    if (listener != nullptr) {
        std::erase(listener->mBroadcasters, this);
    }
}

bool LBroadcaster::HasListener(const LListener* listener) const {
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

// Leaves the listener's own list alone, because ~LListener is walking that list when it calls
// this.
void LBroadcaster::ForgetListener(LListener* listener) { std::erase(mListeners, listener); }

void LBroadcaster::BroadcastMessage(MessageT message, void* param) {
    if (!mIsBroadcasting) {
        return;
    }
    // A listener may remove itself or others, or delete the broadcaster's window, while it listens.
    const std::vector<LListener*> now = mListeners;
    for (LListener* listener : now) {
        // HasListener compares pointers without following them, so it must come first: a listener
        // removed earlier in this round may already be destroyed.
        if (HasListener(listener) && listener->IsListening()) {
            listener->ListenToMessage(message, param);
        }
    }
}

LListener::~LListener() {
    for (LBroadcaster* broadcaster : mBroadcasters) {
        broadcaster->ForgetListener(this);
    }
}
