/*
 * Registers the classes that window layouts name, keeps one repeating mouse tracker, and runs the
 * standard dialogs. Initialize makes the single instance, whose constructor walks the class table
 * before it starts the tracker; the message and about dialogs call Initialize first, so their
 * classes are registered by the time their handlers are built. Each dialog stays in a DoDialog
 * loop until an accepted message arrives. The error alerts bypass all this and go straight to
 * AfxMessageBox.
 */
#include "CRoutaGUI.h"

#include <algorithm>
#include <cstring>

#include "CFBundle.h"
#include "CFString.h"
#include "CRoutaDialogs.h"
#include "LHintMouseTracker.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "StDialogHandler.h"
#include "TarnAlertDialog.h"
#include "TarnMessageBox.h"

StDeleter<CRoutaGUI> CRoutaGUI::sAutoDel;

namespace {

// The Option key alone shows the build beside the version; any other key held with it does not.
constexpr UInt32 kOptionKeyAlone = 0x0800;
constexpr unsigned char kCarriageReturn = 13;

// Appends to a Pascal string, whose byte 0 is the length and whose text starts at byte 1. What
// does not fit in 255 characters is cut off, so the length byte cannot wrap.
void AppendText(Str255 text, const char* more) {
    const std::size_t room = 255 - text[0];
    const std::size_t n = std::min(room, std::strlen(more));
    std::memcpy(text + 1 + text[0], more, n);
    text[0] = static_cast<unsigned char>(text[0] + n);
}

// A value of the main bundle's information as Mac Roman text of at most 255 characters; empty when missing.
void InfoString(const char* key, char (&out)[256]) {
    out[0] = '\0';
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr) return;
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, name);
    CFRelease(name);
    // The value comes from a Get call, so it is not owned here and must not be released, unlike
    // the name created above. The type check comes before the cast because an information value
    // need not be a string.
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return;
    if (!CFStringGetCString(static_cast<CFStringRef>(value), out, sizeof out, kCFStringEncodingMacRoman)) {
        out[0] = '\0';
    }
}

}  // namespace

CRoutaGUI::CRoutaGUI() {
    RegisterClasses();
    auto* tracker = new LHintMouseTracker;
    tracker->SetOverlapSearch(false);
    tracker->StartRepeating();
    m_hintTracker = tracker;
}

CRoutaGUI::~CRoutaGUI() {
    if (m_hintTracker != nullptr) {
        // Stopped before it is deleted, so that no repeater is left pointing at a freed tracker.
        m_hintTracker->StopRepeating();
        delete m_hintTracker;
    }
}

void CRoutaGUI::Initialize() {
    if (!sAutoDel) sAutoDel.Adopt(new CRoutaGUI);
}

void CRoutaGUI::RegisterClasses() {
    for (const RoutaClassRow& row : RoutaClassTable()) {
        if (row.creator != nullptr) {
            URegistrar::RegisterClass(row.classID, row.creator);
        } else if (row.registerFamily != nullptr) {
            row.registerFamily();
        }
    }
}

bool CRoutaGUI::ShowConfirmBox(LCommander* super) {
    StTarnAlertDialog handler(static_cast<ResIDT>(PatchbayResources().CONFIRM_SAVE_ID), super);
    for (;;) {
        const MessageT message = handler.DoDialog();
        if (message == msg_OK) return true;
        if (message == msg_Cancel) return false;
    }
}

void CRoutaGUI::ShowMessageBox(LCommander* super, Str255 text) {
    Initialize();
    StTarnAlertDialog handler(PPob_MessageDialog, super);
    if (auto* box = dynamic_cast<CRoutaMessageBox*>(handler.GetDialog())) box->SetMessageString(text);
    while (handler.DoDialog() != msg_OK) {
    }
}

void CRoutaGUI::ShowMessageBox(LCommander* super, char* text) {
    Str255 pascal = {0};
    // A null text leaves the string empty, and the box still opens.
    if (text != nullptr) AppendText(pascal, TarnAlertFitted(text).c_str());
    ShowMessageBox(super, pascal);
}

void CRoutaGUI::ShowAboutBox(LCommander* super) {
    Initialize();
    StDialogHandler handler(static_cast<ResIDT>(PatchbayResources().GET_ABOUT_ID), super);

    char value[256];
    InfoString("CFBundleShortVersionString", value);
    Str255 version = {0};
    AppendText(version, value);

    // The build starts as a lone carriage return; a build of 1.2 makes it "\r(1.2)", with length
    // 6.
    Str255 build = {1, kCarriageReturn};
    if (GetCurrentKeyModifiers() == kOptionKeyAlone) {
        InfoString("CFBundleVersion", value);
        AppendText(build, "(");
        AppendText(build, value);
        AppendText(build, ")");
    }

    auto* box = dynamic_cast<CRoutaAboutBox*>(handler.GetDialog());
    if (box != nullptr) {
        box->SetVersionString(version, build);
        box->SetDefaultButton(1);
    }
    while (handler.DoDialog() != msg_OK) {
    }
}

void CRoutaGUI::ErrorAlert(long code) {
    // The leading byte is the Pascal length, 0x16 for 22 characters, and must change with the
    // text.
    static const unsigned char text[] = "\x16Routa Error.(OS Error)";
    AfxMessageBox(text, 0x10, code);
}

void CRoutaGUI::ErrorAlert(unsigned long code) {
    static const unsigned char text[] = "\x0CRouta Error.";
    AfxMessageBox(text, 0x10, static_cast<long>(code));
}
