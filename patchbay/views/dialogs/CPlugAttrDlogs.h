// The two small plug dialogs: one plug's nickname, the vendor and name of its node and, for an input plug, the
// source of its first connection. The main window runs them modally and reads nothing back; GetData offers the
// nickname.
#pragma once

#include "LDialogBox.h"
#include "LString.h"

class CTarnBasePlug;
struct SChangePlugAttrParam;

// Panes of both plug dialogs.
inline constexpr PaneIDT kPlugDlogVendor = 1;
inline constexpr PaneIDT kPlugDlogNodeName = 2;
inline constexpr PaneIDT kPlugDlogSource = 4;  // input dialogs only
inline constexpr PaneIDT kPlugDlogNickname = 5;

class CInputPlugDlog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("IPdg");

    explicit CInputPlugDlog(LStream* stream);

    // audio tells an audio plug (true) from a MIDI plug.
    void SetData(CTarnBasePlug* plug, bool audio);
    // Only the record's nickname; its plug is the caller's.
    void GetData(SChangePlugAttrParam& out);
    void SetTextData(PaneIDT paneID, const LStr255& text);

protected:
    void FinishCreateSelf() override;
};

class COutputPlugDlog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("OPdg");

    explicit COutputPlugDlog(LStream* stream);

    void SetData(CTarnBasePlug* plug, bool audio);
    void GetData(SChangePlugAttrParam& out);
    void SetTextData(PaneIDT paneID, const LStr255& text);

protected:
    void FinishCreateSelf() override;
};
