// The kernel stream device "Velmor1394StreamDevice" of one controller: the computer's audio devices, audio
// streams, MIDI devices, MIDI plugs and isochronous streams, kept in handle tables that its user-client selectors
// (0-58) create, change, read back and dispose, with the per-stream channel, direction, sequence counts, speed,
// sample rate and output timing, and the device-wide SYT sync channel and buffer layout. One connection at a
// time holds it open (selector 0); every other selector except 58 needs that. Handles are opaque nonzero 32-bit
// values, unique across all tables and never reused.
//
// It refuses what a driver must refuse: handles it does not know, a channel above 63, a rate it cannot run, an
// output faster than the computer's link, and disposing an object that another still uses (an isochronous
// stream with audio streams or MIDI plugs on it, a device with streams or plugs) answers kIOReturnBusy.
#pragma once

#include <map>
#include <string>

#include "fwsim/kernel/KernelService.h"

namespace fwsim {

class StreamDeviceClient;

class StreamDevice : public KernelService {
public:
    static constexpr const char* kClassName = "Velmor1394StreamDevice";
    static constexpr UInt32 kDefaultSampleRate = 48000;
    static constexpr UInt32 kNoSYTChannel = 0xFFFFFFFF;
    static constexpr UInt32 kMaxChannel = 63;
    // Output timing a new stream starts with: the transfer delay in ticks of 1/24.576 MHz (about 400 us, time
    // enough for the stream to cross the bus and be buffered), and the bandwidth overhead in allocation units.
    static constexpr UInt32 kDefaultTransferDelay = 9830;
    static constexpr UInt32 kDefaultOverhead = 135;
    // The ring buffers shared with the audio engine: blocks, and frames in each.
    static constexpr UInt32 kDefaultNumBlocks = 8;
    static constexpr UInt32 kDefaultBlockFrames = 512;

    struct AudioDevice {
        UInt32 vendorId = 0;
        UInt64 guid = 0;
        UInt32 value = 0;
        std::string name, vendorName;
        bool running = false;
    };
    struct AudioStream {
        UInt32 device = 0;
        bool input = false;
        UInt32 isochStream = 0;
        UInt32 sequenceId = 0;
        UInt32 second = 0;
        std::string name;
    };
    struct MIDIDevice {
        UInt32 vendorId = 0;
        UInt64 guid = 0;
        UInt32 value = 0;
        std::string names[3];
        bool running = false;
    };
    struct MIDIPlug {
        UInt32 device = 0;
        UInt32 isochStream = 0;
        UInt32 sequence = 0;
        UInt8 subSequence = 0;
        bool input = false;
        std::string name;
    };
    struct IsochStream {
        UInt32 channel = 0;
        bool input = false;
        UInt32 audioCount = 0;
        UInt32 midiCount = 0;
        UInt32 speed = 0;  // IOFWSpeed code
        UInt32 sampleRate = kDefaultSampleRate;
        UInt32 transferDelay = kDefaultTransferDelay;
        UInt32 overhead = kDefaultOverhead;
    };

    // The GUID of the computer's node that the device serves, and the speed code of its link.
    StreamDevice(UInt64 computerGuid, UInt32 maxSpeedCode);

    std::string className() const override { return kClassName; }
    IOReturn newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) override;

    UInt64 computerGuid() const { return m_guid; }
    UInt32 maxSpeed() const { return m_maxSpeed; }
    bool isOpen() const { return m_opener != nullptr; }
    UInt32 sytSynchChannel() const { return m_sytChannel; }
    UInt32 numBlocks() const { return m_numBlocks; }
    UInt32 blockFrames() const { return m_blockFrames; }
    // Times selector 58 asked for a status report.
    UInt32 statusReports() const { return m_statusReports; }

    const std::map<UInt32, AudioDevice>& audioDevices() const { return m_audioDevices; }
    const std::map<UInt32, AudioStream>& audioStreams() const { return m_audioStreams; }
    const std::map<UInt32, MIDIDevice>& midiDevices() const { return m_midiDevices; }
    const std::map<UInt32, MIDIPlug>& midiPlugs() const { return m_midiPlugs; }
    const std::map<UInt32, IsochStream>& isochStreams() const { return m_isochStreams; }

private:
    friend class StreamDeviceClient;
    UInt32 newHandle() { return m_nextHandle++; }
    bool isochStreamInUse(UInt32 handle) const;

    UInt64 m_guid;
    UInt32 m_maxSpeed;
    const StreamDeviceClient* m_opener = nullptr;
    UInt32 m_sytChannel = kNoSYTChannel;
    UInt32 m_numBlocks = kDefaultNumBlocks;
    UInt32 m_blockFrames = kDefaultBlockFrames;
    UInt32 m_statusReports = 0;
    UInt32 m_nextHandle = 0x1001;
    std::map<UInt32, AudioDevice> m_audioDevices;
    std::map<UInt32, AudioStream> m_audioStreams;
    std::map<UInt32, MIDIDevice> m_midiDevices;
    std::map<UInt32, MIDIPlug> m_midiPlugs;
    std::map<UInt32, IsochStream> m_isochStreams;
};

}  // namespace fwsim
