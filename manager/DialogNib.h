// The interface file "Dialog" of the connection manager and what its four windows share: the ids of their
// controls and commands, and making a window from a definition of the file.
#pragma once

#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "CarbonNibs.h"

// Control signatures (id number 0) and command ids of the interface file.
constexpr OSType kPopupButtonControlID = 0x70706274;  // 'ppbt'
constexpr OSType kApplyButtonControlID = 0x61707079;  // 'appy'
constexpr OSType kNoteControlID = 0x6E6F7465;         // 'note': the sample-rate window's note on the chosen rate
constexpr OSType kCheckBoxID = 0x6368636B;            // 'chck'
constexpr OSType kIconID = 0x69636F6E;                // 'icon'
constexpr OSType kRadioID0 = 0x72646930;              // 'rdi0'
constexpr OSType kRadioID1 = 0x72646931;              // 'rdi1'
constexpr OSType kRadioID2 = 0x72646932;              // 'rdi2'
constexpr OSType kQuestionTextID = 0x7173746E;        // 'qstn': the question window's question
constexpr OSType kNoticeTextID = 0x6D657367;          // 'mesg': the notice window's text

constexpr UInt32 kHICommandApply = 0x61707079;         // 'appy'
constexpr UInt32 kHICommandOK = 0x6F6B2020;            // 'ok  '
constexpr UInt32 kHICommandCancel = 0x6E6F7421;        // 'not!'
constexpr UInt32 kHICommandClose = 0x636C6F73;         // 'clos'
constexpr UInt32 kHICommandPopupChanged = 0x70706274;  // 'ppbt'

// The window `name` of the interface file, hidden; throws std::runtime_error when it cannot be made.
WindowRef createDialogWindow(IBNibRef nib, CFStringRef name);
// The control of that signature (id number 0); throws std::runtime_error when the window lacks it.
ControlRef dialogControl(WindowRef window, OSType signature);
// Tells the journal what a window just shown asks or tells the person, as every alert and note is told: its title,
// and the texts of the controls of those signatures (id number 0), one to a line.
void tellWindow(WindowRef window, std::initializer_list<OSType> texts);

// A new T made from the definition `name` of the main bundle's interface file "Dialog"; the reference is given
// back as soon as the window is made. Throws std::runtime_error when the file or the window cannot be had.
template <class T>
T* makeDialogWindow(CFStringRef name) {
    IBNibRef nib = nullptr;
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr || CreateNibReferenceWithCFBundle(bundle, CFSTR("Dialog"), &nib) != noErr) {
        throw std::runtime_error("no interface file");
    }
    std::unique_ptr<struct OpaqueIBNibRef, void (*)(IBNibRef)> reference(nib, DisposeNibReference);
    return new T(nib, name);
}
