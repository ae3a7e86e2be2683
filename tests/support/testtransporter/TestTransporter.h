// The transporter of the test transporter bundle (HAL-4c7e15-00f0ff.bundle, made for the simulator's test nodes):
// a CTransporter with the real base services (ROM, address map, claim, notifications, open and close) whose
// streams, sequences, HAL properties and failures come from a script that tests change.
//
// The script is a FakeTransporter (see FakeTransporter.h, ScriptedTransporter.h): every stream, sequence and HAL
// property operation is handed to it, logged there and fails when it was told to. By default it is a plausible
// audio device: two output and two input streams, each carrying sequence types 0 (audio: 8 sequences, numbers
// 0-7) and 1 (MIDI: 1 sequence, number 8), at 48000 Hz; HAL properties "selInputChanMask" and "selOutputChanMask" with all 16
// channels selected ("XXXXXXXXXXXXXXXX"), "IsWordClockMaster" "Off", "ActualSFC" the rate of the first output
// stream (decimal; "Error" when the node is not under this computer's control; a script entry of that name
// answers instead), "WordClockMaster" and "RecoverDefParams" write-only. Every successful set raises the
// transporter's subject except "RecoverDefParams".
#pragma once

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
    // The GUID read at construction (0 when it could not be read).
    UInt64 guid() const { return m_guid; }
    // Puts the parameter generation where a test needs it (UpdateParameterGeneration counts from there).
    void setParameterGeneration(UInt32 generation) { m_parameterGeneration = generation; }

    // The HAL properties the transporter adds to the script's.
    std::vector<char> GetHALPropertyList() const override;
    OSStatus GetHALPropertyValue(const std::string& name, std::string& value) override;
    bool SetHALProperty(const std::string& name, const std::string& value) override;

private:
    VelmorTarn::Subject* m_subject;
    UInt64 m_guid = 0;
};

}  // namespace tarn_test
