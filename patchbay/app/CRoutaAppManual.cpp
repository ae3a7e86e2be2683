// The manual: a file beside the application, named for the system's language, opened by the desktop.
#include "AppleEvents.h"
#include "CFBundle.h"
#include "CRoutaApp.h"
#include "CarbonSound.h"
#include "LException.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "Script.h"

namespace {

// Where each language's manual name is in the list of manual names; English is the fallback.
constexpr SInt16 kJapaneseManual = 1;
constexpr SInt16 kEnglishManual = 2;
constexpr SInt16 kGermanManual = 3;
constexpr SInt16 kFrenchManual = 4;
constexpr unsigned char kDefaultManualName[] = {6, 'M', 'a', 'n', 'u', 'a', 'l'};
// The Finder's signature: it opens documents with their applications.
constexpr OSType kFinderSignature = FOUR_CHAR_CODE("MACS");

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
    ThrowIfError(AESend(&event, nullptr, kAENoReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout,
                        nullptr, nullptr));
}
