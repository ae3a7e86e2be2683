// An edit field: a pane and a commander holding one line of text. On screen a Qt line edit sits at its frame;
// every key typed there comes here first, through the field's key filter and the typing rules, and the line
// edit then shows the result. The text is Mac Roman; its characters as they were given (TextEdit.h) are the
// Unicode descriptor, which keeps a character Mac Roman lacks whole, and what the field shows.
#pragma once

#include <memory>
#include <string>

#include "LBroadcaster.h"
#include "LCommander.h"
#include "LPane.h"
#include "TextEdit.h"

// What a key filter says about a key.
enum EKeyStatus : SInt16 {
    keyStatus_Input = 0,
    keyStatus_TEDelete = 1,
    keyStatus_TECursor = 2,
    keyStatus_ExtraEdit = 3,
    keyStatus_Ignore = 4,
    keyStatus_Reject = 5,
    keyStatus_PassUp = 6,
};

using TEKeyFilterFunc = EKeyStatus (*)(TEHandle te, UInt16 keyMessage, UInt16& ioCharCode,
                                       EventModifiers modifiers);

namespace detail {
class LineEditHost;
}

class LTETypingAction;

class LEditText : public LPane, public LCommander, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 0x65747874;  // 'etxt'

    LEditText(const SPaneInfo& info, LCommander* super, const std::string& text, SInt16 maxChars,
              MessageT valueMessage = 0, TEKeyFilterFunc filter = nullptr, bool password = false);
    // From a layout (PPobLayout::EditText): value message, text, maximum characters, password flag.
    explicit LEditText(LStream* stream);
    ~LEditText() override;

    // The standard filter: printable characters are input, backspace deletes, arrows move, home, end and forward
    // delete are extra edits, return, enter, tab and escape pass up.
    static EKeyStatus DefaultKeyFilter(TEHandle te, UInt16 keyMessage, UInt16& ioCharCode, EventModifiers modifiers);

    void SetKeyFilter(TEKeyFilterFunc filter) { mKeyFilter = filter; }
    TEKeyFilterFunc GetKeyFilter() const { return mKeyFilter; }
    TEHandle GetMacTEH() { return &mTEPtr; }
    std::string GetText() const { return mTE.text; }
    void SetText(const std::string& text);
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param descriptor) override;
    void SetCFDescriptor(CFStringRef descriptor) override;
    CFStringRef CopyCFDescriptor() const override;
    SInt32 GetValue() const override;
    void SetValue(SInt32 value) override;
    void SelectAll();
    void GetSelection(SInt16& start, SInt16& end) const;
    void SetSelection(SInt16 start, SInt16 end);
    SInt16 GetMaxChars() const { return mMaxChars; }
    void SetMaxChars(SInt16 maxChars) { mMaxChars = maxChars; }
    bool IsPassword() const { return mPassword; }

    // True when adding count characters (less the selection they replace) would pass the maximum.
    virtual bool TooManyCharacters(SInt32 count) const;
    // The person changed the text: broadcasts the value message with the field as the parameter.
    virtual void UserChangedText();

    bool HandleKeyPress(const EventRecord& keyEvent) override;
    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;

    // The typing action of the current run of typing, made and posted when missing.
    LTETypingAction* EnsureTypingAction();
    void ForgetTypingAction(LTETypingAction* action);
    // Shows the text engine's state on the screen after a change.
    void TextChanged();

protected:
    void DrawSelf() override;
    void ClickSelf(const SMouseDownEvent& event) override;
    void BeTarget() override;
    void DontBeTarget() override;
    void ShowSelf() override;
    void HideSelf() override;
    void FinishCreateSelf() override;

    TERec mTE;
    TEPtr mTEPtr = &mTE;
    TEKeyFilterFunc mKeyFilter = nullptr;
    SInt16 mMaxChars = 255;
    bool mPassword = false;
    MessageT mValueMessage = 0;
    LTETypingAction* mTypingAction = nullptr;

private:
    void SyncHost();
    std::unique_ptr<detail::LineEditHost> mHost;
};
