// The manual: a file beside the application, named for the system's language, opened by the desktop.
#include <string>

#include "AppleEvents.h"
#include "CFBundle.h"
#include "CRoutaApp.h"
#include "CarbonSound.h"
#include "LException.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "Script.h"
#include "TarnMessageBox.h"

namespace {

// Where each language's manual name is in the list of manual names; English is the fallback.
constexpr SInt16 kJapaneseManual = 1;
constexpr SInt16 kEnglishManual = 2;
constexpr SInt16 kGermanManual = 3;
constexpr SInt16 kFrenchManual = 4;
constexpr unsigned char kDefaultManualName[] = {6, 'M', 'a', 'n', 'u', 'a', 'l'};
// The Finder's signature: it opens documents with their applications.
constexpr OSType kFinderSignature = FOUR_CHAR_CODE("MACS");
// Said when no program on the desktop opens documents, with the manual's place on a line of its own.
constexpr short kNoOpenerMessage = 92;
constexpr UInt16 kCautionStyle = 0x30;
// A path on this computer fits this buffer, its terminating zero included.
constexpr UInt32 kPathSize = 1024;

SInt16 ManualIndexFor(SInt32 language) {
    switch (language) {
        case langGerman: return kGermanManual;
        case langJapanese: return kJapaneseManual;
        case langFrench: return kFrenchManual;
        default: return kEnglishManual;
    }
}

// The folder holding the application bundle, as the FSSpec record of the bundle; false when it cannot be found.
bool LocateApplication(FSSpec& application) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr) return false;
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    if (url == nullptr) return false;
    FSRef ref{};
    const bool found = CFURLGetFSRef(url, &ref);
    CFRelease(url);
    return found && FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &application, nullptr) == noErr;
}

bool ManualBeside(const FSSpec& application, SInt16 index, FSSpec& manual) {
    Str255 name = {0};
    GetIndString(name, STRx_ManualNames, index);
    const unsigned char* chosen = name[0] != 0 ? name : kDefaultManualName;
    return FSMakeFSSpec(application.vRefNum, application.parID, chosen, &manual) == noErr;
}

// Disposes the descriptors it holds at the end of the scope, however it ends.
class StDescriptors {
public:
    StDescriptors(AEDesc& first, AEDesc& second) : mFirst(first), mSecond(second) {}
    ~StDescriptors() {
        for (AEDesc* desc : {&mFirst, &mSecond}) {
            if (desc->descriptorType != typeNull) AEDisposeDesc(desc);
        }
    }
    StDescriptors(const StDescriptors&) = delete;
    StDescriptors& operator=(const StDescriptors&) = delete;

private:
    AEDesc& mFirst;
    AEDesc& mSecond;
};

void ThrowIfError(OSErr error) {
    if (error != noErr) throw LException(error);
}

// The manual could not be handed to any program: the person is told, and where the manual is, to open it himself.
void TellNoOpener(const FSSpec& manual) {
    std::string text = TarnMessageText(kNoOpenerMessage);
    FSRef ref{};
    UInt8 path[kPathSize] = {0};
    if (FSpMakeFSRef(&manual, &ref) == noErr && FSRefMakePath(&ref, path, sizeof path) == noErr) {
        text += '\r';
        text += reinterpret_cast<const char*>(path);
    }
    TarnMessageBox(text, kCautionStyle);
}

}  // namespace

void CRoutaApp::OpenManual() {
    FSSpec application{};
    if (!LocateApplication(application)) {
        SysBeep(9);
        return;
    }
    FSSpec manual{};
    const SInt16 index = ManualIndexFor(GetScriptVariable(smSystemScript, smScriptLang));
    if (!ManualBeside(application, index, manual) && !ManualBeside(application, kEnglishManual, manual)) {
        SysBeep(9);
        return;
    }

    AEDesc finder = {typeNull, nullptr};
    AppleEvent event = {typeNull, nullptr};
    StDescriptors dispose(finder, event);
    ThrowIfError(AECreateDesc(typeApplSignature, &kFinderSignature, sizeof kFinderSignature, &finder));
    ThrowIfError(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &finder, kAutoGenerateReturnID,
                                    kAnyTransactionID, &event));
    ThrowIfError(AEPutParamPtr(&event, keyDirectObject, typeFSS, &manual, sizeof manual));
    const OSErr sent = AESend(&event, nullptr, kAENoReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout,
                              nullptr, nullptr);
    if (sent == procNotFound) {
        TellNoOpener(manual);
        return;
    }
    ThrowIfError(sent);
}
