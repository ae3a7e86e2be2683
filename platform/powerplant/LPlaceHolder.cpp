/*
 * Lends a pane to the holder and gives it back. Installing records the pane's super view, location
 * and size before reparenting it, and removal undoes the move from that record. With an occupant
 * in place, another install does nothing until RemoveOccupant has cleared the slot.
 */
#include "LPlaceHolder.h"

LPlaceHolder::LPlaceHolder(const SPaneInfo& pane, const SViewInfo& view) : LView(pane, view) {}

LPlaceHolder::LPlaceHolder(LStream* stream) : LView(stream) {}

LPlaceHolder::~LPlaceHolder() {
    // The occupant goes back to its own view rather than with the holder.
    RemoveOccupant();
}

void LPlaceHolder::InstallOccupant(LPane* occupant) {
    if (occupant == nullptr || mOccupant != nullptr) {
        return;
    }
    mOccupant = occupant;
    mOldSuper = occupant->GetSuperView();
    occupant->GetFrameLocation(mOldLocation);
    occupant->GetFrameSize(mOldSize);
    occupant->PutInside(this, false);
    occupant->ResizeFrameTo(mFrameSize.width, mFrameSize.height, false);
    occupant->MoveBy(mFrameLocation.h - mOldLocation.h, mFrameLocation.v - mOldLocation.v, false);
    Refresh();
}

LPane* LPlaceHolder::RemoveOccupant() {
    LPane* occupant = mOccupant;
    if (occupant == nullptr) {
        return nullptr;
    }
    mOccupant = nullptr;
    occupant->PutInside(mOldSuper, false);
    occupant->ResizeFrameTo(mOldSize.width, mOldSize.height, false);
    // The location is read again after reparenting and resizing, so the final shift covers just
    // the distance still left.
    SPoint32 now;
    occupant->GetFrameLocation(now);
    occupant->MoveBy(mOldLocation.h - now.h, mOldLocation.v - now.v, false);
    return occupant;
}
