// The patchbay's document as the application reaches it: made for a file or for the live network, found among
// the open documents, and asked whether one of its attribute dialogs is open.
#pragma once

#include "LDocument.h"

struct FSSpec;

class CRoutaDoc : public LSingleDoc {
public:
    // With a file (null: the live network), opened as a template or not, clearing the network's connections
    // first or not. A new document replaces any other.
    CRoutaDoc(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork);
    ~CRoutaDoc() override;

    // The first open document, or null.
    static LDocument* FindDocument();
    // True while one of the document window's node or plug attribute dialogs runs.
    bool CheckAttrDialog();

    // What the main window forwards: its 50 ms timer with the milliseconds since the previous run, the
    // exchanges with the live network and the merge steps that follow them.
    virtual void TimerJob(SInt32 elapsedMs);
    virtual void Apply(int code);
    virtual void Update(int code, unsigned char asNew, unsigned char reset);
    virtual void UpdateObjects();
    virtual void ApplyObjects();
    virtual void SyncObjects();
    virtual void NewObjects();
    virtual void AutoLoadObjects();
};
