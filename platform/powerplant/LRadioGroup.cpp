/*
 * Listens to a set of radio controls and, when one reports that it is on, turns the others off and
 * passes the message on to the group's own listeners. Radios come from AddRadio or from layout
 * ids, which FindRadios resolves at first use.
 */
#include "LRadioGroup.h"

#include <algorithm>

#include "LControl.h"
#include "LStream.h"
#include "LView.h"

LRadioGroup::LRadioGroup() : LAttachment(msg_Nothing, true) {}

LRadioGroup::LRadioGroup(LStream* stream) : LAttachment(msg_Nothing, true) {
    SInt16 count = 0;
    *stream >> count;
    for (SInt16 i = 0; i < count; ++i) {
        PaneIDT id = 0;
        *stream >> id;
        mPendingIDs.push_back(id);
    }
    if (LAttachable* host = LAttachable::GetDefaultAttachable()) {
        host->AddAttachment(this);
    }
}

void LRadioGroup::FindRadios() {
    if (mPendingIDs.empty()) {
        return;
    }
    auto* view = dynamic_cast<LView*>(GetOwnerHost());
    // The ids stay pending here, so a later call can try again once the group has a view as host.
    if (view == nullptr) {
        return;
    }
    for (PaneIDT id : mPendingIDs) {
        if (auto* radio = dynamic_cast<LControl*>(view->FindPaneByID(id))) {
            AddRadio(radio);
        }
    }
    // Ids that matched no control are dropped too, so the search is not repeated.
    mPendingIDs.clear();
}

void LRadioGroup::AddRadio(LControl* radio) {
    // Adding a radio twice would register the group as its listener twice.
    if (radio == nullptr || std::find(mRadios.begin(), mRadios.end(), radio) != mRadios.end()) {
        return;
    }
    mRadios.push_back(radio);
    radio->AddListener(this);
}

LControl* LRadioGroup::GetCurrentRadio() {
    FindRadios();
    for (LControl* radio : mRadios) {
        if (radio->GetValue() != 0) {
            return radio;
        }
    }
    return nullptr;
}

PaneIDT LRadioGroup::GetCurrentRadioID() {
    LControl* radio = GetCurrentRadio();
    return radio == nullptr ? PaneIDT_Undefined : radio->GetPaneID();
}

void LRadioGroup::ListenToMessage(MessageT message, void* param) {
    if (message == msg_BroadcasterDied) {
        // The dying radio is only compared by address and taken out, so later loops do not touch
        // it.
        std::erase(mRadios, static_cast<LControl*>(static_cast<LBroadcaster*>(param)));
        return;
    }
    FindRadios();
    for (LControl* radio : mRadios) {
        // The message alone does not say which radio sent it, so the sender is found as the one
        // with that value message that is on.
        if (radio->GetValueMessage() == message && radio->GetValue() != 0) {
            for (LControl* other : mRadios) {
                if (other != radio && other->GetValue() != 0) {
                    other->SetValue(0);
                }
            }
            BroadcastMessage(message, param);
            return;
        }
    }
}
