/* The C interface through which the patchbay and other applications reach the enabler: one service per
 * process, lookups of bus managers and devices, sample rate and word-clock master, configurations saved and
 * loaded with numeric error codes and messages.
 *
 * Enabler objects cross this interface as WrapHandle values: the object's address, neither checked nor owned
 * by the library. Call WrapMyExternal once before anything else and WrapDelete once, last. Every function runs
 * on the caller's thread; the library takes no lock. Enabler failures other than those of
 * WrapLoadConfiguration pass to the caller as numeric codes 1001-1022 (thrown as a C++ long). */
#ifndef TARN_WRAP_H
#define TARN_WRAP_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TARN_WRAP_EXPORT __attribute__((visibility("default")))
#else
#define TARN_WRAP_EXPORT
#endif

#ifdef __cplusplus
#include <vector>
extern "C" {
#endif

typedef void* WrapHandle;

/* When false, WrapLoadLastConfiguration loads nothing. True when the library is loaded. */
TARN_WRAP_EXPORT extern bool c_bPersistenceEnabled;

/* Service lifetime. WrapDelete empties HOME/Tarn/cmsave.tnc where the service held the network (it made a bus
 * manager; skipped without HOME) and deletes the bus managers; the devices and plugs reached through them go with
 * them. */
TARN_WRAP_EXPORT void WrapMyExternal(void);
TARN_WRAP_EXPORT void WrapDelete(void);

/* Why the service cannot work with the FireWire network, once WrapMyExternal threw the enabler's code `failure`,
 * or (failure 0) made no bus: TARN_WRAP_NETWORK_HELD when another program holds it (the computer's stream device,
 * which serves one program at a time, would not open for another client's having it open);
 * TARN_WRAP_STREAM_DEVICE_FAILED when the stream device failed otherwise, with the message of the enabler's code and
 * what failed, with the status it answered, in the caller's buffer; TARN_WRAP_STUDIO_UNREADABLE when the machine has
 * no network because its studio's file could not be read, with the file and the fault in the caller's buffer;
 * TARN_WRAP_NETWORK_TROUBLE_UNKNOWN when no cause can be named. The buffer, of `size` bytes, is written (cut to fit,
 * terminated) only where a cause comes with a text. */
#define TARN_WRAP_NETWORK_TROUBLE_UNKNOWN 0
#define TARN_WRAP_NETWORK_HELD 1
#define TARN_WRAP_STUDIO_UNREADABLE 2
#define TARN_WRAP_STREAM_DEVICE_FAILED 3
TARN_WRAP_EXPORT uint32_t WrapNetworkTrouble(long failure, char* detail, uint32_t size);
/* Where WrapNetworkTrouble answers TARN_WRAP_STUDIO_UNREADABLE: the file and the fault its text names, apart, each in
 * a buffer of the caller's (cut to fit, terminated), for a caller that puts them in its own words (a path may hold
 * ": " itself); false, the buffers left as they were, where the studio's file was not refused. */
TARN_WRAP_EXPORT bool WrapStudioFileFault(char* file, uint32_t fileSize, char* fault, uint32_t faultSize);

/* Lookups. Bus number N is the N-th bus manager; device index N is the N-th device of the bus, the computer's
 * own streaming-driver device last. An index at or beyond the count leaves the out-parameter untouched. */
TARN_WRAP_EXPORT uint32_t WrapGetNumBuses(uint32_t* count);
TARN_WRAP_EXPORT WrapHandle WrapGetBusManager(uint32_t busNumber, WrapHandle* busManager);
TARN_WRAP_EXPORT void WrapGetDevice(WrapHandle busManager, uint32_t deviceIndex, WrapHandle* device);
TARN_WRAP_EXPORT void WrapGetDeviceFromBusNo(uint32_t busNumber, uint32_t deviceIndex, WrapHandle* device);
TARN_WRAP_EXPORT void WrapGetNumDevices(uint32_t busNumber, uint32_t* count);
TARN_WRAP_EXPORT void WrapForceBusRecache(void);
TARN_WRAP_EXPORT bool WrapIsLoading(void);

/* The devices on the computer's other FireWire interfaces, which no bus manager is over: nothing manages them.
 * Writes at most capacity of them, in the computer's order, each its GUID and the model name its configuration
 * ROM gives (as a device's name string 2 names its model; empty when the ROM cannot be read), whole up to its last
 * character within TARN_WRAP_NAME_SIZE - 1 bytes and a terminating zero; answers how many there are. None without a
 * bus manager. */
#define TARN_WRAP_NAME_SIZE 256
typedef struct WrapUnmanagedDevice {
    uint64_t guid;
    char model[TARN_WRAP_NAME_SIZE];
} WrapUnmanagedDevice;
TARN_WRAP_EXPORT uint32_t WrapGetUnmanagedDevices(WrapUnmanagedDevice* devices, uint32_t capacity);
/* A node of the managed bus that no device of the wrapper stands for (one no plug-in drives), by its physical id
 * (the low six bits of its node id): its GUID and the model name its configuration ROM gives, as for a device on
 * another interface. false, *node untouched, where the bus has no such node or there is no bus manager. */
TARN_WRAP_EXPORT bool WrapGetUnlistedNode(uint32_t physicalID, WrapUnmanagedDevice* node);

/* Whether the device streams in that direction (input true), as the device itself says through its transporter
 * (a KSV's running ports, an HB7-family device's or a VTR08's TX control), whatever connections say: a stopped
 * device keeps naming the channels it sent on. 0 with the answer in *running; otherwise the status that kept it
 * from saying, *running false: the transporter's, or 4103 where there is no transporter to ask (a placeholder) or
 * the device cannot be driven now. Never throws. */
TARN_WRAP_EXPORT int32_t WrapIsDeviceRunning(WrapHandle device, bool input, bool* running);

/* The bus bandwidth (allocation units) the computer's output streams hold now, as the computer's transporter
 * recorded its allocation: what stopping them gives back. A stream of the computer holds its channel whether or not
 * its start found bandwidth, and a bus reset since leaves it none until its next start. 0 with the units in *units;
 * otherwise the status that kept it from saying, *units 0: 4103 for a device that is not the computer's streaming
 * driver. Never throws. */
TARN_WRAP_EXPORT int32_t WrapComputerBandwidthHeld(WrapHandle device, uint32_t* units);

/* What each device of the network says of its output, read from the device once (the register that says it: a
 * KSV's running ports, an HB7-family device's or a VTR08's TX control): it sends, it is stopped, or it did not
 * answer (the read failed, or the device cannot be driven now); and whether it sends though none of its outputs has
 * a connection of this library's service (another program left it sending). The computer's streaming-driver device
 * and placeholders are not read. */
enum { kWrapDeviceSends = 0, kWrapDeviceStopped = 1, kWrapDeviceSilent = 2 };
typedef struct WrapDeviceReading {
    uint64_t guid;
    uint32_t says; /* kWrapDeviceSends, kWrapDeviceStopped or kWrapDeviceSilent */
    bool othersLeftIt;
} WrapDeviceReading;
/* Reads every device of the network once, in the bus managers' order (again where a bus change kept devices from
 * answering, once it is heard), writes at most capacity of them and answers how many there are (none before
 * WrapMyExternal). The reading is kept for the WrapDisconnectAll, or the
 * WrapLoadConfiguration where none came before it, that follows in the same bus generation: it tells what other
 * programs left sending from this reading, with no second word to any device. That call uses it up; a bus reset
 * since, a reading taken across one, or a new reading leaves it unused, and the call reads the devices itself. */
TARN_WRAP_EXPORT uint32_t WrapReadNetworkSending(WrapDeviceReading* devices, uint32_t capacity);

/* Word-clock master and sample rate. */
TARN_WRAP_EXPORT void WrapSetClkMaster(bool streamingDeviceIsClockMaster);
TARN_WRAP_EXPORT void WrapSetClockMaster(WrapHandle device);
TARN_WRAP_EXPORT WrapHandle WrapGetClockMaster(WrapHandle* device);
TARN_WRAP_EXPORT void WrapSetSampleRate(uint32_t rate);
TARN_WRAP_EXPORT uint32_t WrapGetSampleRate(uint32_t* rate);

/* Configurations. WrapSaveConfiguration answers whether the file was written. WrapLoadConfiguration answers 0,
 * or a code 1-22 with its message (at most 255 characters and a terminating zero) in the caller's 256-byte
 * buffer; code 20's message names the device between its first two apostrophes. */
#define TARN_WRAP_MESSAGE_SIZE 256
TARN_WRAP_EXPORT bool WrapSaveConfiguration(const char* path);
TARN_WRAP_EXPORT int WrapLoadConfiguration(const char* path, bool isTemplate, char* message);
/* Whether the file at path holds a configuration or template that a load would apply, judged as a load judges it,
 * without touching the network. False with why, a clause a person can read ("it is empty", "it is larger than
 * any configuration", "the device 4c7e150000000001 has the sample rate 12, which no stream can carry", ...), in
 * the caller's buffer of TARN_WRAP_MESSAGE_SIZE bytes; true leaves the buffer as it was. */
TARN_WRAP_EXPORT bool WrapCheckConfiguration(const char* path, char* why);
/* After a WrapLoadConfiguration that answered 0: the devices that do not keep the nickname the file gave them, with
 * the one they keep: a shorter one (a device keeps so many bytes of a name, cut after its last whole character that
 * fits), or their own (a device with no name register of the user's, a test node, or one that did not take it); in
 * the file's order, at most capacity of them, each name whole up to its last character within
 * TARN_WRAP_NAME_SIZE - 1 bytes and a terminating zero; answers how many there are. None after a load whose names
 * every device keeps, or that failed or was a template's (which names no device). */
typedef struct WrapShortenedNickname {
    uint64_t guid;
    char given[TARN_WRAP_NAME_SIZE];
    char kept[TARN_WRAP_NAME_SIZE];
} WrapShortenedNickname;
TARN_WRAP_EXPORT uint32_t WrapGetShortenedNicknames(WrapShortenedNickname* names, uint32_t capacity);
TARN_WRAP_EXPORT void WrapLoadLastConfiguration(void);
/* What WrapPutConfigurationBack did: put back every device of the kept network; found no connection in it to put
 * back (nothing was loaded: a failed load leaves every device disconnected, as the network was); put back every
 * device still on the bus, placeholders standing in for the others; failed, leaving every device disconnected. */
enum { kWrapPutBackWhole = 0, kWrapPutBackNothingHeld = 1, kWrapPutBackWithoutSome = 2, kWrapPutBackFailed = 3 };
/* Puts back the network kept in the configuration file at path (written by WrapSaveConfiguration before a load
 * disconnected it). A fault while it runs (a device that leaves or falls silent, a bus reset) costs that device at
 * most: it tries again in the bus as it is then, a few times at most. message, a buffer of TARN_WRAP_MESSAGE_SIZE
 * bytes: for WithoutSome, one line per device not put back, "'<name>' (<GUID in hex>): <why>" (the name the file
 * gives it: its nickname, else its model name; why: "it had left the bus when the network was put back" (and ", and
 * is back without its connections" where it is back by then), "it does not answer", "it cannot run at 48 kHz", ...),
 * as many whole lines as fit in 255 bytes, the last line counting those left out ("and 2 more
 * devices") where not all fit (WrapGetNotPutBack gives every one); for Failed, the enabler's words as
 * WrapLoadConfiguration gives them (a file that cannot be read: "File operation failed."); otherwise untouched. */
TARN_WRAP_EXPORT int WrapPutConfigurationBack(const char* path, char* message);
/* After WrapPutConfigurationBack: the devices whose streams other programs had left running (a device that sent
 * though none of its outputs had a connection of this library's service, as the device itself said when the network
 * was disconnected for the load: by WrapDisconnectAll, or by WrapLoadConfiguration where no WrapDisconnectAll came
 * before it) and that no longer send. The load's disconnection stopped them and no put-back gives them back: they
 * are the other programs' to connect again. By GUID in the bus's order, at most capacity of them; answers how many
 * there are. None where it stopped none, before any put-back, and once WrapDisconnectAll or a load has begun since;
 * a load that succeeded leaves nothing for a later put-back to name. */
TARN_WRAP_EXPORT uint32_t WrapGetOthersStopped(uint64_t* guids, uint32_t capacity);
/* After WrapPutConfigurationBack: every device of the kept network that it did not put back, in the kept file's
 * order, each with its GUID, its model name and nickname as the kept file gives them, and why, a clause a person can
 * read ("it had left the bus when the network was put back", as the message has it, "it does not answer", "it
 * cannot run at 48 kHz", ...), each text whole up to
 * its last character within TARN_WRAP_NAME_SIZE - 1 bytes and a terminating zero. Writes at most capacity of them
 * and answers how many there are, all of them, however many the message buffer had room for. None after a put-back
 * that put back every device or found nothing to put back, after one that failed (its message says why), before any
 * put-back, and once WrapDisconnectAll or a load has begun since. */
typedef struct WrapNotPutBack {
    uint64_t guid;
    char model[TARN_WRAP_NAME_SIZE];
    char nickname[TARN_WRAP_NAME_SIZE];
    char why[TARN_WRAP_NAME_SIZE];
} WrapNotPutBack;
TARN_WRAP_EXPORT uint32_t WrapGetNotPutBack(WrapNotPutBack* devices, uint32_t capacity);
/* After WrapPutConfigurationBack: what each device on the bus said of its output once the put-back had ended, each
 * asked once (a KSV's running ports, an HB7-family device's or a VTR08's TX control), so that a caller tells what the
 * network holds from the devices themselves without asking them again: kWrapDeviceSends, kWrapDeviceStopped, or
 * kWrapDeviceSilent where it did not answer. The computer's own stream device is not among them. In the bus's order,
 * at most capacity of them; answers how many there are. None before any put-back and once WrapDisconnectAll or a
 * load has begun since. */
typedef struct WrapDeviceSending {
    uint64_t guid;
    uint32_t says; /* kWrapDeviceSends, kWrapDeviceStopped or kWrapDeviceSilent */
} WrapDeviceSending;
TARN_WRAP_EXPORT uint32_t WrapGetPutBackSending(WrapDeviceSending* devices, uint32_t capacity);
TARN_WRAP_EXPORT void WrapDisconnectAll(void);
/* After a bus change: the streams it stopped. Every connected device takes its channels and bandwidth again after a
 * bus reset, and another bus client may have taken the room first, or the device did not answer: its streams stop,
 * its connections stay. WrapTakeDownStoppedStreams takes down what the last bus change stopped that is still
 * connected: each such device is disconnected from all its peers, or, where the computer's own streams stopped (then
 * no link of the network runs), the whole network; the preset is withdrawn. It answers how many devices' streams
 * stopped (the computer's counting as one), 0 where nothing is to be taken down, and keeps what it took down for
 * WrapGetStoppedStreams until its next call. A caller asks it when it may have heard a bus change (its timer), and
 * not while a load it made runs. WrapGetStoppedStreams writes at most capacity entries and answers how many there
 * are: first each device whose streams stopped (stopped true; guid 0 for the computer's own streams), with why, then
 * each device disconnected only because the computer's streams stopped (stopped false); disconnected says whether
 * the device was disconnected (the computer's entry: false). */
enum { kWrapStoppedNoRoom = 0, kWrapStoppedNoAnswer = 1, kWrapStoppedOther = 2 };
typedef struct WrapStoppedStream {
    uint64_t guid;
    bool stopped;
    uint32_t why; /* kWrapStoppedNoRoom: another bus client took the room; kWrapStoppedNoAnswer; kWrapStoppedOther */
    bool disconnected;
} WrapStoppedStream;
TARN_WRAP_EXPORT uint32_t WrapTakeDownStoppedStreams(void);
TARN_WRAP_EXPORT uint32_t WrapGetStoppedStreams(WrapStoppedStream* streams, uint32_t capacity);

/* Connections between a device and this computer's streaming-driver device: the device's selected audio
 * channels, all its MIDI plugs and the word clock (from the clock master). A failure while mirroring deletes the
 * driver plugs that call made. */
TARN_WRAP_EXPORT void WrapConnectDeviceToStreamingDriver(WrapHandle device, WrapHandle streamingDriver,
                                                         bool unused, uint32_t audioStreamKey,
                                                         uint32_t midiStreamKey);
TARN_WRAP_EXPORT void WrapDisconnectFromStreamingDriver(WrapHandle device, WrapHandle streamingDriver);
/* Removes every connection of the device and marks a loaded preset invalid. */
TARN_WRAP_EXPORT void WrapDisconnectFromAll(WrapHandle device, WrapHandle streamingDriver);
/* Connects the master's first clock output to the slave's first clock input and tells each its role. */
TARN_WRAP_EXPORT void WrapConnectClockPlugs(WrapHandle master, WrapHandle slave);
TARN_WRAP_EXPORT void WrapDisconnectClockPlugs(WrapHandle master, WrapHandle slave);

/* Names the entities of the "Tarn Network" CoreMIDI device after the nicknames of the computer's MIDI plugs and
 * restarts CoreMIDI once when a name changed. */
TARN_WRAP_EXPORT void WrapMidiPortNamesCheckTimer(void);

#ifdef __cplusplus
}  /* extern "C" */

/* The exports whose results are C++ objects carry C names like every export of the library, so that a caller
 * finds each under its plain name; they are declared for C++ callers only, which is why clang's warning about
 * C callers is turned off for these declarations alone. */
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
/* The rates of every bus manager: their union, or with commonRatesOnly their intersection; ascending. */
extern "C" TARN_WRAP_EXPORT std::vector<uint32_t> WrapGetAvailableSampleRates(bool commonRatesOnly);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif

#include "TarnWrapDevice.h"
#include "TarnWrapFireWire.h"

#endif /* TARN_WRAP_H */
