// What Apply tells the person once it has acted on the network: a load that failed (what failed, named as the
// person knows the device; the devices the put-back left out, with why; and on a last line that always shows, what
// the network holds now, as read back), a look at the network that read nothing, and a network that fell silent,
// with what Apply had done to it by then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ApplyFailureAccount.h"
#include "MacTypes.h"
#include "TarnDeviceNames.h"
#include "TarnWrap.h"

class CTarnAppMgr;
struct HandOffFolder;
struct NetworkHeld;

// The alert of a device whose clock state is wrong: the device the wrapper's message quotes closes the first
// sentence in parentheses, named as its box names it where the model holds it; the advice follows on a line of its
// own.
std::string ClockStateWrongText(const CTarnAppMgr& manager, const std::string& message);

// After a load that failed: what the put-back could not put back (ApplyFailureAccount.h: a heading, none where
// everything was put back; the devices it left out by name, each with its GUID and why among the causes; the
// enabler's words where it failed); the devices the bus shows still sending though the network holds none of their
// connections, and those that did not answer, each named; the line that says what the network holds; and the line
// naming the devices whose streams other programs had left running that the load stopped (empty where it stopped
// none).
struct PutBackTold {
    AccountPart notPutBack;
    std::vector<std::string> stillSending;
    std::vector<std::string> notAnswering;
    std::string holds;
    std::string othersStopped;
};

// A load that failed, as the load's code tells it (the wrapper's words in errorText); below it what the put-back
// could not put back; and on a line that always shows, what the network holds now. Every word and cause that the
// message does not hold whole is in the alert's explanation, which has room of its own, with what the bus shows
// beside the connections and what the load stopped of the streams other programs had left running; the whole account
// is kept in the hand-off folder's "applyfailure.txt" (ApplyFailureAccount.h).
void TellLoadFailed(const CTarnAppMgr& manager, SInt16 code, const char (&errorText)[256], const PutBackTold& back,
                    const HandOffFolder& folder);

// What a put-back (the wrapper's outcome and message) could not put back: for one without some devices, each device
// it left out (the wrapper's WrapGetNotPutBack, every one) by name, and its cause, with its GUID and why; for one
// that failed, the enabler's words. A device is named as its box names it where one of the models holds it (the
// document first, then the network Apply kept), else by the model and nickname the kept file gives it.
AccountPart NotPutBackOf(int outcome, const std::string& message, const std::vector<WrapNotPutBack>& devices,
                         const CTarnAppMgr& document, const CTarnAppMgr& kept);

// A device known by its GUID, named as its box names it where one of the models holds it (the document first, then
// the other: the network Apply kept or read back), else by its GUID; with its GUID where `guid` asks for it.
std::string DeviceNamed(std::uint64_t guid, const CTarnAppMgr& document, const CTarnAppMgr& other,
                        TarnGuidShown shown = TarnGuidShown::WhereAlike);

// The line naming the devices (the wrapper's WrapGetOthersStopped, by GUID) whose streams other programs had left
// running that the load stopped and no put-back gives back, each named as its box names it where one of the models
// holds it (the document first, then the network Apply kept), else by its GUID; empty where there are none.
std::string OthersStoppedText(const std::vector<std::uint64_t>& guids, const CTarnAppMgr& document,
                              const CTarnAppMgr& kept);

// What the network holds, as its read-back compares with the network Apply kept, counting what the bus carries: as
// it was, no connections (as before Apply, or since the load), or so many of those it held; where devices still send
// or do not answer beside it (named apart), no connection is "none at all".
std::string HoldsText(const NetworkHeld& held);
// The last line where the network could not be read back after a failed load.
std::string NotReadBackText();

// What Apply had done to the network when it fell silent: nothing; disconnected it for the load (the load was not
// begun); disconnected it and was loading the document, which did not end; loaded the document onto it; or, the load
// having failed, was putting back what the network held before.
enum class ApplyHad { ChangedNothing, Disconnected, Loading, Loaded, PuttingBack };
// The network is not available, the document is kept as it is, and what Apply had done to the network; below, in the
// explanation, `othersStopped` (OthersStoppedText: what the disconnection stopped of the streams other programs had
// left running), where there is any. No device is blamed: the network fell silent, not one device.
void TellNetworkWent(ApplyHad had, const std::string& othersStopped = {});

// A look at the live network that read nothing: a network that has gone is said so (by Apply, with the line that it
// changed nothing), and the document is kept as it is; one that is there could not have its configuration saved,
// and Apply, which needs it to weigh the document against and to put back, changed nothing.
enum class Looking { ForReload, ForApply };
void TellNetworkUnread(Looking why);
