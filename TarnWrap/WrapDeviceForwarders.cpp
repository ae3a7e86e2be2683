// The forwarders over bus managers, devices and plugs whose only work is the call itself, and the text getters.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnWrap.h"
#include "WrapForwarding.h"

using VelmorTarn::ITarnBusManager;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

// clang-format off
#define TARN_WRAP_BUS_FORWARDERS(X)                                                                                  \
    X(std::ostream&, debug, (WrapHandle handle, std::ostream& out), (out))                                          \
    X(WrapHandle, getConnectionManagerDevice, (WrapHandle handle), ())                                              \
    X(WrapHandle, getBusChangeSubject, (WrapHandle handle), ())                                                     \
    X(void, forceRecache, (WrapHandle handle), ())                                                                  \
    X(void, setSampleRate, (WrapHandle handle, UInt32 rate), (rate))                                                \
    X(UInt32, getSampleRate, (WrapHandle handle), ())                                                               \
    X(void, destroyAllPlaceholderDevices, (WrapHandle handle), ())                                                  \
    X(void, setNickname, (WrapHandle handle, const char* nickname), (nickname))

// A row holds the wrapper's result type, the ITarnDevice method, the wrapper's parameters and the
// arguments passed on. The last two need their own parentheses, because the preprocessor splits at
// commas outside them: (index, name) is one argument, a bare index, name would be two. For the
// same reason std::map<unsigned int, std::string>& can stand inside the parameters but not as a
// result type. A backslash ends each line but the last, so a row added at the end needs one on the
// row before it. A // comment inside the list would swallow the rows below it.
#define TARN_WRAP_DEVICE_FORWARDERS(X)                                                                               \
    X(UInt32, isOpen, (WrapHandle handle), ())                                                                      \
    X(SInt32, open, (WrapHandle handle), ())                                                                        \
    X(SInt32, close, (WrapHandle handle), ())                                                                       \
    X(UInt32, getConnectionGeneration, (WrapHandle handle), ())                                                     \
    X(void, enumerateNameStrings, (WrapHandle handle, std::map<unsigned int, std::string>& names), (names))         \
    X(SInt32, setNameString, (WrapHandle handle, UInt32 index, const char* name), (index, name))                    \
    X(UInt32, getNumPlugs, (WrapHandle handle, bool isDst, UInt32 plugType), (isDst, plugType))                     \
    X(void, disconnect, (WrapHandle handle, UInt32 first, UInt32 second), (first, second))                          \
    X(UInt32, isOnline, (WrapHandle handle), ())                                                                    \
    X(UInt32, canCreatePlugsOnDemand, (WrapHandle handle), ())                                                      \
    X(UInt32, isStreamingDriver, (WrapHandle handle), ())                                                           \
    X(UInt32, addDynamicPlug,                                                                                       \
      (WrapHandle handle, bool isDst, UInt32 streamKey, UInt32 plugType, UInt32 sequence, UInt32 subsequence,      \
       UInt32 dataType, UInt32 sampleRate, UInt32 channel, const char* endpointId, const char* plugName),           \
      (isDst, streamKey, plugType, sequence, subsequence, dataType, sampleRate, channel, endpointId, plugName))     \
    X(void, deleteDynamicPlug,                                                                                      \
      (WrapHandle handle, bool isDst, UInt32 streamKey, UInt32 plugType, UInt32 number, UInt32 plugID),             \
      (isDst, streamKey, plugType, number, plugID))                                                                 \
    X(void, start, (WrapHandle handle, bool isDst), (isDst))                                                        \
    X(void, stop, (WrapHandle handle, bool isDst), (isDst))                                                         \
    X(UInt32, isConnected, (WrapHandle handle), ())                                                                 \
    X(std::vector<char>, getHALPropertyList, (WrapHandle handle), ())                                               \
    X(UInt32, setHALProperty, (WrapHandle handle, const char* name, const char* value), (name, value))              \
    X(void, setBusSpeed, (WrapHandle handle, UInt32 speed), (speed))                                                \
    X(std::vector<UInt32>, getSampleRates, (WrapHandle handle), ())                                                 \
    X(void, setSampleRate, (WrapHandle handle, UInt32 rate), (rate))                                                \
    X(UInt32, getSampleRate, (WrapHandle handle), ())                                                               \
    X(WrapHandle, getStateChageSubject, (WrapHandle handle), ())                                                    \
    X(WrapHandle, getBusManager, (WrapHandle handle), ())                                                           \
    X(void, getPlugs, (WrapHandle handle, std::vector<ITarnPlug*>& plugs), (plugs))                                 \
    X(UInt32, getType, (WrapHandle handle), ())                                                                     \
    X(UInt32, isPlaceholder, (WrapHandle handle), ())                                                               \
    X(void, setIsPlaceholder, (WrapHandle handle, bool isPlaceholder), (isPlaceholder))                             \
    X(void, restoreInitialSelChannels, (WrapHandle handle), ())

// The arguments leave out the plug's own handle, so each row must name that parameter handle for
// the forwarding macro to find it. In connect and disconnect the peer is a second handle, which
// the row itself turns into a plug with as<ITarnPlug>(peer); passed on bare, it would still be a
// WrapHandle. Both handles must therefore stand for plugs. The result column gives the type the
// wrapper returns: getParentDevice yields a device pointer inside the library, as
// wrap_plug_getConnections uses it, and a WrapHandle here.
#define TARN_WRAP_PLUG_FORWARDERS(X)                                                                                 \
    X(UInt32, isDestination, (WrapHandle handle), ())                                                               \
    X(UInt32, getPlugType, (WrapHandle handle), ())                                                                 \
    X(UInt32, getPlugID, (WrapHandle handle), ())                                                                   \
    X(SInt32, setPlugName, (WrapHandle handle, const char* name), (name))                                           \
    X(UInt32, getDataType, (WrapHandle handle), ())                                                                 \
    X(UInt32, getSampleRate, (WrapHandle handle), ())                                                               \
    X(UInt32, getIsochChannel, (WrapHandle handle), ())                                                             \
    X(SInt32, setIsochChannel, (WrapHandle handle, UInt32 channel), (channel))                                      \
    X(UInt32, getSequenceNumber, (WrapHandle handle), ())                                                           \
    X(UInt32, getSubsequenceNumber, (WrapHandle handle), ())                                                        \
    X(void, connect, (WrapHandle handle, WrapHandle peer, bool defer), (as<ITarnPlug>(peer), defer))                \
    X(void, disconnect, (WrapHandle handle, WrapHandle peer, bool defer), (as<ITarnPlug>(peer), defer))             \
    X(WrapHandle, getParentDevice, (WrapHandle handle), ())                                                         \
    X(UInt32, getIsochID, (WrapHandle handle), ())                                                                  \
    X(UInt32, getSeqID, (WrapHandle handle), ())                                                                    \
    X(UInt32, getSubSeqID, (WrapHandle handle), ())                                                                 \
    X(void, setSampleRate, (WrapHandle handle, UInt32 rate), (rate))                                                \
    X(void, setDataType, (WrapHandle handle, UInt32 dataType), (dataType))                                          \
    X(void, setNickName, (WrapHandle handle, const char* nickName), (nickName))                                     \
    X(void, setUniqueStreamEndpointId, (WrapHandle handle, const char* id), (id))                                   \
    X(UInt32, isPlaceholder, (WrapHandle handle), ())                                                               \
    X(void, setIsPlaceholder, (WrapHandle handle, bool isPlaceholder), (isPlaceholder))                             \
    X(void, setPlugHALID, (WrapHandle handle, const char* id), (id))

// These rows cover three classes, so each carries its class and name prefix itself, where the
// lists above leave both to a small macro per class. They name neither a result type nor a buffer:
// how the text reaches the caller is settled once, in TARN_WRAP_TEXT, and a change there reaches
// each getter in the list. The method name must be spelled exactly as the class has it: the bus
// manager has getNickname, the plug getNickName.
#define TARN_WRAP_TEXT_GETTERS(X)                                                                                    \
    X(ITarnBusManager, wrap_bus_, getNickname, (WrapHandle handle), ())                                             \
    X(ITarnDevice, wrap_device_, getNameString, (WrapHandle handle, UInt32 index), (index))                         \
    X(ITarnDevice, wrap_device_, getPlugTypeName, (WrapHandle handle, UInt32 plugType), (plugType))                 \
    X(ITarnPlug, wrap_plug_, getPlugName, (WrapHandle handle), ())                                                  \
    X(ITarnPlug, wrap_plug_, getPlugDataTypeString, (WrapHandle handle, UInt32 dataType), (dataType))               \
    X(ITarnPlug, wrap_plug_, getOSChannelIdentifier, (WrapHandle handle), ())                                       \
    X(ITarnPlug, wrap_plug_, getName, (WrapHandle handle), ())                                                      \
    X(ITarnPlug, wrap_plug_, getNickName, (WrapHandle handle), ())                                                  \
    X(ITarnPlug, wrap_plug_, getUniqueStreamEndpointId, (WrapHandle handle), ())                                    \
    X(ITarnPlug, wrap_plug_, getPlugHALID, (WrapHandle handle), ())
// clang-format on

#define TARN_WRAP_BUS(Result, Op, Params, Args) TARN_WRAP_FORWARD(ITarnBusManager, wrap_bus_, Result, Op, Params, Args)
// Adds what a device row leaves out, the class and the prefix. The row X(UInt32, isOpen,
// (WrapHandle handle), ()) becomes TARN_WRAP_FORWARD(ITarnDevice, wrap_device_, UInt32, isOpen,
// (WrapHandle handle), ()).
#define TARN_WRAP_DEVICE(Result, Op, Params, Args) TARN_WRAP_FORWARD(ITarnDevice, wrap_device_, Result, Op, Params, Args)
// The prefix keeps apart methods that several classes share: setSampleRate stands in the bus,
// device and plug lists, and disconnect in two of them with different parameters, which extern "C"
// would not allow under one name. Buses, devices and plugs all travel as WrapHandle, so the
// compiler cannot catch a device's handle given to a wrap_plug_ function; the caller must match
// handle and prefix.
#define TARN_WRAP_PLUG(Result, Op, Params, Args) TARN_WRAP_FORWARD(ITarnPlug, wrap_plug_, Result, Op, Params, Args)

extern "C" {
// Here the lists become functions, one per row. The name TARN_WRAP_BUS is passed without
// parentheses, so it is not expanded yet; that happens inside the list, where it replaces X and
// meets each row's arguments. Nothing separates the rows, so each expansion must be a whole
// definition. extern "C" affects naming and linkage, not the types allowed: std::map references
// and std::vector results still pass, which ties callers to C++ and a matching standard library.
// The wrapper's name comes from the row, so correcting the spelling of getStateChageSubject there
// would also rename the function callers link to.
TARN_WRAP_BUS_FORWARDERS(TARN_WRAP_BUS)
TARN_WRAP_DEVICE_FORWARDERS(TARN_WRAP_DEVICE)
TARN_WRAP_PLUG_FORWARDERS(TARN_WRAP_PLUG)
TARN_WRAP_TEXT_GETTERS(TARN_WRAP_TEXT)
}
