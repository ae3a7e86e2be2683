// The transporter of the test transporter bundle (HAL-4c7e15-00f0ff.bundle, made for the simulator's test nodes):
// a CTransporter with the real base services (ROM, address map, claim, notifications, open and close) whose
// streams, sequences, HAL properties and failures come from a script that tests change.
//
// The script is a FakeTransporter (see FakeTransporter.h, ScriptedTransporter.h): every stream, sequence and HAL
// property operation is handed to it, logged there and fails when it was told to. By default it is a plausible
// audio device as fast as its link (the ROM's link speed code, the node's speed on the simulated bus): two output
// and two input streams, each carrying sequence types 0 (audio: 8 sequences, numbers 0-7) and 1 (MIDI: 1
// sequence, number 8, MIDI-conformant data 0x80), at 48000 Hz, the output streams sending on the channels the
// device was set up with (setUpChannel: a device keeps its settings, so a program started on its own finds them
// too; a script that wants a device without a channel sets kNoChannel); HAL properties "selInputChanMask" and
// "selOutputChanMask" with all 16 channels selected ("XXXXXXXXXXXXXXXX"), "IsWordClockMaster" the role last given
// through "WordClockMaster" ("Off" at first; a script entry of that name answers instead: a device that does not
// follow its role), "ActualSFC"
// the rate of the first output stream (decimal; "Error" when the node is not under this computer's control; a
// script entry of that name answers instead), "SupportedSFCList" the rates the node can be set to
// ("44100,48000,88200,96000", though the streams list the script's rates, 44.1, 48 and 96 kHz by default; a script
// entry of that name answers instead), "WordClockMaster" and "RecoverDefParams" write-only. Every successful set
// raises the transporter's subject except "RecoverDefParams".
//
// The node keeps the rate it runs at in a register of its own (the test node's sample-rate register): every stream
// starts at the rate read there, and a rate set on its first output stream (the rate "ActualSFC" reports) is
// written there, so a transporter made later, in this program or another one on the same network, finds the rate
// the last one set. A node whose register cannot be read starts at 48000 Hz. As a device family writes a register
// only when its value changes, the register is written only when the rate differs from the one the node is known
// to keep: the value read at the start or last written. A write that failed, an unreadable register and a claim
// taken again after it was lost (another program may have set the node meanwhile) leave that value unknown, so the
// next set writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ScriptedTransporter.h"

namespace VelmorTarn {
class Subject;
}

namespace tarn_test {

class CTestTransporter : public CScriptedTransporter {
public:
    CTestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject);
    ~CTestTransporter() override;

    VelmorTarn::Subject* subject() const { return m_subject; }
    // The channel a test node's output stream sends on as the device arrives: 0x10 + 2 x the low byte of its
    // GUID for the first stream, the next ones after it, as a studio's devices would have been set up.
    static UInt32 setUpChannel(UInt64 guid, UInt32 stream) {
        return 0x10 + 2 * static_cast<UInt32>(guid & 0xFF) + stream;
    }

    // The GUID read at construction (0 when it could not be read).
    UInt64 guid() const { return m_guid; }
    // Puts the parameter generation where a test needs it (UpdateParameterGeneration counts from there).
    void setParameterGeneration(UInt32 generation) { m_parameterGeneration = generation; }

    // The HAL properties the transporter adds to the script's.
    std::vector<char> GetHALPropertyList() const override;
    OSStatus GetHALPropertyValue(const std::string& name, std::string& value) override;
    bool SetHALProperty(const std::string& name, const std::string& value) override;
    // The script's answer, and, for the first output stream, the rate kept on the node once the script took it.
    OSStatus SetSFC(bool input, UInt32 stream, UInt32 rate) override;
    // The claim; one taken again after it was lost forgets the rate the node was known to keep.
    OSStatus SetEnablerAddress() override;

private:
    // The test node's sample-rate register; none when it cannot be read.
    std::optional<UInt32> ReadKeptRate() const;
    UInt64 KeptRateAddress() const;

    VelmorTarn::Subject* m_subject;
    UInt64 m_guid = 0;
    std::string m_role = "Off";  // what WordClockMaster last set
    // What the node's sample-rate register holds as far as this transporter knows; none when unknown.
    std::optional<UInt32> m_keptRate;
    bool m_claimedOnce = false;
};

}  // namespace tarn_test
