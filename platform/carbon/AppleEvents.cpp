// Descriptors keep their data in a storage object of their own; lists, records and events keep their items
// (with keywords) there too. A descriptor is disposed of exactly once by its owner, as on the Mac.
#include "AppleEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "Answerer.h"
#include "CFRunLoop.h"
#include "Files.h"
#include "TarnRunLoopPost.h"

struct OpaqueAEDataStorageType {
    std::vector<UInt8> bytes;
    std::vector<std::pair<AEKeyword, AEDesc>> items;  // list items, record or event parameters; each owned
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AEDesc target{typeNull, nullptr};  // owned
};

namespace {

using Storage = OpaqueAEDataStorageType;

std::mutex g_mutex;
std::vector<TarnSentAppleEvent> g_sent;
bool g_openerPresent = true;
std::string g_openerProgram;  // a test's opener; empty: the desktop's, in a person's run only

// The desktop's program that opens a document with the application the person chose for its kind.
constexpr const char* kDesktopOpener = "xdg-open";
// What the desktop says when no program opened a document: the text around the document's name; its path follows.
constexpr const char* kNotOpenedCaption = "Desktop";
constexpr const char* kNotOpenedBefore = "The document \"";
constexpr const char* kNotOpenedAfter = "\" could not be opened: no program on this computer opened it.";

// Openers started and not yet ended (main thread).
std::vector<QPointer<QProcess>>& runningOpeners() {
    static std::vector<QPointer<QProcess>> openers;
    return openers;
}

OSErr status(OSStatus code) { return static_cast<OSErr>(code); }

Storage* storageOf(const AEDesc* desc) {
    if (desc == nullptr || desc->dataHandle == nullptr) return nullptr;
    return reinterpret_cast<Storage*>(desc->dataHandle);
}

AEDesc makeDesc(DescType type, Storage* storage) { return AEDesc{type, reinterpret_cast<AEDataStorage>(storage)}; }

bool isContainer(const AEDesc* desc) {
    return desc != nullptr && (desc->descriptorType == typeAEList || desc->descriptorType == typeAERecord ||
                               desc->descriptorType == typeAppleEvent);
}

OSErr copyDesc(const AEDesc& from, AEDesc& to) {
    const Storage* s = storageOf(&from);
    if (s == nullptr) {
        to = AEDesc{from.descriptorType, nullptr};
        return noErr;
    }
    auto* copy = new Storage;
    copy->bytes = s->bytes;
    copy->eventClass = s->eventClass;
    copy->eventID = s->eventID;
    copyDesc(s->target, copy->target);
    for (const auto& [key, item] : s->items) {
        AEDesc c;
        copyDesc(item, c);
        copy->items.emplace_back(key, c);
    }
    to = makeDesc(from.descriptorType, copy);
    return noErr;
}

OSErr putItem(AEDesc* container, SInt32 index, AEKeyword key, const AEDesc& item) {
    Storage* s = storageOf(container);
    if (s == nullptr || !isContainer(container)) return status(errAENotAEDesc);
    AEDesc copy;
    copyDesc(item, copy);
    if (index <= 0 || static_cast<std::size_t>(index) > s->items.size()) {
        if (index > static_cast<SInt32>(s->items.size()) + 1) {
            AEDisposeDesc(&copy);
            return status(errAEBadListItem);
        }
        s->items.emplace_back(key, copy);
        return noErr;
    }
    AEDisposeDesc(&s->items[static_cast<std::size_t>(index - 1)].second);
    s->items[static_cast<std::size_t>(index - 1)] = {key, copy};
    return noErr;
}

OSErr copyOut(const AEDesc& item, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
              Size* actualSize) {
    if (desiredType != typeWildCard && desiredType != item.descriptorType) return status(errAECoercionFail);
    if (typeCode != nullptr) *typeCode = item.descriptorType;
    const Size size = AEGetDescDataSize(&item);
    if (actualSize != nullptr) *actualSize = size;
    return AEGetDescData(&item, dataPtr, maximumSize);
}

// The files an "open documents" event names, as host paths.
std::vector<std::string> filesOf(const Storage& event) {
    std::vector<std::string> files;
    auto addFile = [&files](const AEDesc& d) {
        const Storage* s = storageOf(&d);
        if (s == nullptr) return;
        FSRef ref;
        if (d.descriptorType == typeFSS && s->bytes.size() == sizeof(FSSpec)) {
            FSSpec fileSpec;
            std::memcpy(&fileSpec, s->bytes.data(), sizeof fileSpec);
            if (FSpMakeFSRef(&fileSpec, &ref) != noErr) return;
        } else if (d.descriptorType == typeFSRef && s->bytes.size() == sizeof(FSRef)) {
            std::memcpy(&ref, s->bytes.data(), sizeof ref);
        } else {
            return;
        }
        UInt8 path[1024];
        if (FSRefMakePath(&ref, path, sizeof path) == noErr) files.emplace_back(reinterpret_cast<char*>(path));
    };
    for (const auto& [key, item] : event.items) {
        if (key != keyDirectObject) continue;
        if (item.descriptorType == typeAEList) {
            if (const Storage* list = storageOf(&item))
                for (const auto& entry : list->items) addFile(entry.second);
        } else {
            addFile(item);
        }
    }
    return files;
}

// The file name alone, as the desktop shows a document.
std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The desktop tells the person itself when no program opened a document, as the Finder does on the Mac: the program
// that sent the event asked for no reply and hears nothing. It is said from the main run loop, so it waits while a
// window's draw waits to come on screen, as everything the run loop carries does.
void tellNotOpened(const std::string& path) {
    static CFRunLoopSourceRef desktop = [] {
        CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
        CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);
        return source;
    }();
    TarnRunLoopSourcePost(desktop, [path] {
        platform::Question question;
        question.kind = platform::QuestionKind::Alert;
        question.caption = kNotOpenedCaption;
        question.text = kNotOpenedBefore + nameOf(path) + kNotOpenedAfter;
        question.detail = path;
        question.icon = platform::AlertIcon::Caution;
        question.choices = {platform::Choice{"OK"}};
        question.defaultChoice = 0;
        question.cancelChoice = 0;
        platform::Ask(question);
    });
}

// Starts the opener for one file (its path one argument, never through a shell), detached from the program's
// session as the desktop's own launches are, and watches its end without waiting for it: xdg-open may run a browser
// in the foreground for as long as the person reads. It fails (3 no tool found, 4 the action failed) when no program
// opens the document. False when the opener cannot be started at all.
bool startOpener(const QString& program, const std::string& file) {
    auto* opener = new QProcess;  // parentless: a program that ends leaves it running, as a detached launch
    opener->setProgram(program);
    opener->setArguments({QString::fromStdString(file)});
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setInputChannelMode(QProcess::ForwardedInputChannel);
    opener->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(opener, &QProcess::finished, opener, [opener, file](int exitCode, QProcess::ExitStatus how) {
        auto& running = runningOpeners();
        running.erase(std::remove(running.begin(), running.end(), opener), running.end());
        opener->deleteLater();
        if (how != QProcess::NormalExit || exitCode != 0) tellNotOpened(file);
    });
    opener->start();
    if (!opener->waitForStarted()) {  // the result of its exec, at once
        delete opener;
        return false;
    }
    runningOpeners().emplace_back(opener);
    return true;
}

}  // namespace

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (result == nullptr || dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return status(paramErr);
    if (typeCode == typeNull) {
        *result = AEDesc{typeNull, nullptr};
        return noErr;
    }
    auto* s = new Storage;
    const auto* p = static_cast<const UInt8*>(dataPtr);
    s->bytes.assign(p, p + dataSize);
    *result = makeDesc(typeCode, s);
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
    if (theAEDesc == nullptr) return status(paramErr);
    if (Storage* s = storageOf(theAEDesc)) {
        for (auto& item : s->items) AEDisposeDesc(&item.second);
        AEDisposeDesc(&s->target);
        delete s;
    }
    *theAEDesc = AEDesc{typeNull, nullptr};
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc) {
    const Storage* s = storageOf(theAEDesc);
    return s == nullptr ? 0 : static_cast<Size>(s->bytes.size());
}

OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize) {
    const Storage* s = storageOf(theAEDesc);
    if (s == nullptr) return theAEDesc != nullptr && theAEDesc->descriptorType == typeNull ? OSErr{noErr} : status(errAENotAEDesc);
    if (dataPtr == nullptr || maximumSize < 0) return status(paramErr);
    std::memcpy(dataPtr, s->bytes.data(), std::min<std::size_t>(s->bytes.size(), static_cast<std::size_t>(maximumSize)));
    return noErr;
}

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
    if (resultList == nullptr) return status(paramErr);
    *resultList = makeDesc(isRecord ? typeAERecord : typeAEList, new Storage);
    return noErr;
}

OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount) {
    const Storage* s = storageOf(theAEDescList);
    if (s == nullptr || !isContainer(theAEDescList) || theCount == nullptr) return status(errAENotAEDesc);
    *theCount = static_cast<SInt32>(s->items.size());
    return noErr;
}

OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr, Size dataSize) {
    AEDesc item;
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &item); err != noErr) return err;
    const OSErr err = putItem(theAEDescList, index, 0, item);
    AEDisposeDesc(&item);
    return err;
}

OSErr AEGetNthDesc(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result) {
    const Storage* s = storageOf(theAEDescList);
    if (s == nullptr || !isContainer(theAEDescList) || result == nullptr) return status(errAENotAEDesc);
    if (index < 1 || static_cast<std::size_t>(index) > s->items.size()) return status(errAEBadListItem);
    const auto& [key, item] = s->items[static_cast<std::size_t>(index - 1)];
    if (desiredType != typeWildCard && desiredType != item.descriptorType) return status(errAECoercionFail);
    if (theAEKeyword != nullptr) *theAEKeyword = key;
    return copyDesc(item, *result);
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    const Storage* s = storageOf(theAEDescList);
    if (s == nullptr || !isContainer(theAEDescList)) return status(errAENotAEDesc);
    if (index < 1 || static_cast<std::size_t>(index) > s->items.size()) return status(errAEBadListItem);
    const auto& [key, item] = s->items[static_cast<std::size_t>(index - 1)];
    if (theAEKeyword != nullptr) *theAEKeyword = key;
    return copyOut(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID, AETransactionID, AppleEvent* result) {
    if (result == nullptr) return status(paramErr);
    auto* s = new Storage;
    s->eventClass = theAEEventClass;
    s->eventID = theAEEventID;
    if (target != nullptr) copyDesc(*target, s->target);
    *result = makeDesc(typeAppleEvent, s);
    return noErr;
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    Storage* s = storageOf(theAppleEvent);
    if (s == nullptr || theAEDesc == nullptr || !isContainer(theAppleEvent)) return status(errAENotAEDesc);
    for (auto& [key, item] : s->items) {
        if (key != theAEKeyword) continue;
        AEDisposeDesc(&item);
        return copyDesc(*theAEDesc, item);
    }
    return putItem(theAppleEvent, 0, theAEKeyword, *theAEDesc);
}

OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize) {
    AEDesc item;
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &item); err != noErr) return err;
    const OSErr err = AEPutParamDesc(theAppleEvent, theAEKeyword, &item);
    AEDisposeDesc(&item);
    return err;
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                    void* dataPtr, Size maximumSize, Size* actualSize) {
    const Storage* s = storageOf(theAppleEvent);
    if (s == nullptr || !isContainer(theAppleEvent)) return status(errAENotAEDesc);
    for (const auto& [key, item] : s->items)
        if (key == theAEKeyword) return copyOut(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    return status(errAEDescNotFound);
}

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority, SInt32,
             AEIdleUPP, AEFilterUPP) {
    const Storage* s = storageOf(theAppleEvent);
    if (s == nullptr || theAppleEvent->descriptorType != typeAppleEvent) return status(errAENotAEDesc);
    if (reply != nullptr) *reply = AEDesc{typeNull, nullptr};
    if (s->eventClass != kCoreEventClass || s->eventID != kAEOpenDocuments) return status(errAEEventNotHandled);
    TarnSentAppleEvent sent{s->eventClass, s->eventID, s->target.descriptorType, {}, sendMode, filesOf(*s)};
    if (const Storage* target = storageOf(&s->target)) sent.target = target->bytes;
    QString opener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_openerPresent) return status(procNotFound);
        if (!g_openerProgram.empty()) opener = QString::fromStdString(g_openerProgram);
    }
    if (opener.isEmpty() && platform::answerer::mode() == platform::answerer::Mode::Person)
        opener = QString::fromLatin1(kDesktopOpener);
    // An opener that cannot be started is no program to receive the event, as a Finder that is not running.
    if (!opener.isEmpty()) {
        for (const std::string& file : sent.files) {
            if (!startOpener(opener, file)) return status(procNotFound);
        }
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sent.push_back(sent);
    return noErr;
}

void TarnSetDesktopOpenerPresent(bool present) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_openerPresent = present;
}

void TarnSetDesktopOpenerProgram(const std::string& program) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_openerProgram = program;
}

bool TarnWaitForDesktopOpeners(int msecs) {
    bool ended = true;
    for (const QPointer<QProcess>& opener : std::vector<QPointer<QProcess>>(runningOpeners())) {
        if (opener != nullptr && !opener->waitForFinished(msecs)) ended = false;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ended;
}

OSErr AEInteractWithUser(SInt32, NMRecPtr, AEIdleUPP) { return noErr; }

std::vector<TarnSentAppleEvent> TarnSentAppleEvents() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_sent;
}

void TarnForgetSentAppleEvents() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sent.clear();
}
