// The patchbay's own small dialogs: the about box, the confirm box and the message box. Each is made from its
// layout by the class registry and run modally by CRoutaGUI.
#pragma once

#include "LDialogBox.h"

class LCaption;

class CRoutaAboutBox : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Abut");

    explicit CRoutaAboutBox(LStream* stream) : LDialogBox(stream) {}

    // The version as ^0 and the build line as ^1 of the box's texts.
    virtual void SetVersionString(Str255 version, Str255 build);
};

class CRoutaConfirmBox : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Cdlg");

    explicit CRoutaConfirmBox(LStream* stream) : LDialogBox(stream) {}
};

// Pane "msgs" of the message box holds the message.
inline constexpr PaneIDT kMessageBoxTextPane = FOUR_CHAR_CODE("msgs");

class CRoutaMessageBox : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Msbx");

    explicit CRoutaMessageBox(LStream* stream) : LDialogBox(stream) {}

    virtual void SetMessageString(Str255 text);

protected:
    void FinishCreateSelf() override;

private:
    LCaption* m_message = nullptr;
};
