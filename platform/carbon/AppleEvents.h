// Apple Event Manager stand-in: descriptors, lists, events with parameters, and sending. The one event the
// system sends, "open documents" to the Finder, is recorded (TarnSentAppleEvents); in a person's run (the
// answerer asks a person) each file it names is opened with the desktop's default application, and where no
// program opens it the desktop says so to the person, as the Finder does.
#pragma once

#include <string>
#include <vector>

#include "CarbonTypes.h"
#include "MacErrors.h"

using DescType = ResType;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AESendMode = SInt32;
using AESendPriority = SInt16;

using AEDataStorage = struct OpaqueAEDataStorageType**;
struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
using AEAddressDesc = AEDesc;
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AppleEvent = AEDesc;

enum : DescType {
    typeNull = 0x6E756C6C,            // 'null'
    typeWildCard = 0x2A2A2A2A,        // '****'
    typeApplSignature = 0x7369676E,   // 'sign'
    typeFSS = 0x66737320,             // 'fss '
    typeFSRef = 0x66737266,           // 'fsrf'
    typeAEList = 0x6C697374,          // 'list'
    typeAERecord = 0x7265636F,        // 'reco'
    typeAppleEvent = 0x61657674,      // 'aevt'
    typeChar = 0x54455854,            // 'TEXT'
};
enum : AEEventClass { kCoreEventClass = 0x61657674 };  // 'aevt'
enum : AEEventID { kAEOpenDocuments = 0x6F646F63 };    // 'odoc'
enum : AEKeyword { keyDirectObject = 0x2D2D2D2D };     // '----'
enum : AEReturnID { kAutoGenerateReturnID = -1 };
enum : AETransactionID { kAnyTransactionID = 0 };
enum : AESendMode { kAENoReply = 0x00000001, kAEWaitReply = 0x00000003, kAENeverInteract = 0x00000010 };
enum : AESendPriority { kAENormalPriority = 0 };
enum : SInt32 { kAEDefaultTimeout = -1 };
enum : OSStatus {
    procNotFound = -600,  // no process to receive the event: here, no program opens documents on this desktop
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAEEventNotHandled = -1708,
};

using AEIdleUPP = Boolean (*)(struct EventRecord* event, SInt32* sleepTime, RgnHandle* mouseRgn);
using AEFilterUPP = Boolean (*)(struct EventRecord* event, SInt32 returnID, SInt32 transactionID,
                                const AEAddressDesc* sender);
using NMRecPtr = struct NMRec*;

// A descriptor holding a copy of the bytes; typeNull with a null handle for none.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* theAEDesc);
Size AEGetDescDataSize(const AEDesc* theAEDesc);
// Copies at most maximumSize bytes of the descriptor's data.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);

OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount);
// Puts the bytes as item index (from 1; 0 appends).
OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr, Size dataSize);
// Item index (from 1). The desired type must be the item's own or typeWildCard (no coercions here).
OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result);

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
// Only "open documents" is handled (errAEEventNotHandled otherwise); a reply, when asked for, is a null descriptor.
// procNotFound when the desktop has no opener to hand the files to (a person's run whose opener cannot be started,
// or a test that said so with TarnSetDesktopOpenerPresent); the event is then not recorded as sent. Otherwise it
// returns without waiting for the opener (main thread); an opener that ends failed, having opened nothing, has the
// desktop tell the person which document and where it is, an alert asked from the main run loop, while the sender
// hears nothing, as with the Finder.
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);
// This process may always interact with the user.
OSErr AEInteractWithUser(SInt32 timeOutInTicks, NMRecPtr nmReqPtr, AEIdleUPP idleProc);

// Stand-in extension for tests: every event sent, in order.
struct TarnSentAppleEvent {
    AEEventClass eventClass;
    AEEventID eventID;
    DescType targetType;
    std::vector<UInt8> target;       // the target descriptor's data ('MACS' for the Finder)
    AESendMode sendMode;
    std::vector<std::string> files;  // the direct object's files (FSSpec or FSRef items) as host paths
};
std::vector<TarnSentAppleEvent> TarnSentAppleEvents();
void TarnForgetSentAppleEvents();
// Stand-in extension for tests: whether the desktop has a program that opens documents (true at start).
void TarnSetDesktopOpenerPresent(bool present);
// Stand-in extension for tests: the program run as the desktop's opener, in any answerer mode, given each file as
// its one argument (a script that fails as xdg-open does when nothing opens HTML); empty (at start): xdg-open, in
// a person's run only.
void TarnSetDesktopOpenerProgram(const std::string& program);
// Stand-in extension for tests: waits until every opener started has ended, each for at most msecs (they are child
// processes, so this is wall-clock time), so that what the desktop says of each is queued on the main run loop,
// which the test then runs. False when one is still running.
bool TarnWaitForDesktopOpeners(int msecs);
