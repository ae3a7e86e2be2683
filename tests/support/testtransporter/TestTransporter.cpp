#include "TestTransporter.h"

#include <set>
#include <stdexcept>

#include "BusyRetry.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "Subject.h"
#include "TestTransporters.h"

namespace tarn_test {

namespace {

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
constexpr UInt32 kStreamsPerSide = 2;
constexpr UInt32 kAudioSequences = 8;
const char* const kAllSelected = "XXXXXXXXXXXXXXXX";  // 2 streams x 8 audio channels

// Properties the transporter answers itself rather than from the script's table.
const char* const kActualSFC = "ActualSFC";
const char* const kWordClockMaster = "WordClockMaster";
const char* const kRecoverDefParams = "RecoverDefParams";
// The role the device reports: what WordClockMaster last gave it, unless the script answers it.
const char* const kIsWordClockMaster = "IsWordClockMaster";
// The rates the node can be set to, as a KSV tells those of all its plug layouts: its sample-rate register keeps
// whatever rate a program sets, and its streams run at each rate a studio runs at. The streams' own lists (the
// script's) may hold fewer: they tell the rates the streams give now.
const char* const kSupportedSFCList = "SupportedSFCList";
const char* const kSupportedRates = "44100,48000,88200,96000";

// The test node's sample-rate register, from the start of its Tarn space (quadlet, Hz), and the rate its streams
// run at where it cannot be read.
constexpr UInt32 kSampleRateRegister = 0x2C;
constexpr UInt32 kUnreadRate = 48000;

// IEEE 1394 bus-information block: the link speed code in the low three bits of the capabilities quadlet, 0 for
// 100 Mbit/s, each code doubling it; codes above S800 are read as the base rate, as a node's speed is.
constexpr UInt32 kLinkSpeedCodeMask = 0x7;
constexpr UInt32 kFastestLinkSpeedCode = 3;
constexpr UInt32 kBaseSpeed = 100;

UInt32 linkSpeedOf(UInt32 busOptions) {
    const UInt32 code = busOptions & kLinkSpeedCodeMask;
    return code <= kFastestLinkSpeedCode ? kBaseSpeed << code : kBaseSpeed;
}

}  // namespace

CTestTransporter::CTestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject)
    : CScriptedTransporter(bus, device), m_subject(subject) {
    if (GetGUID(&m_guid) != noErr) m_guid = 0;
    for (bool input : {false, true}) {
        for (UInt32 s = 0; s < kStreamsPerSide; ++s) {
            m_script.addStream(input, {kAudio, kMIDI});
            m_script.setSequences(input, s, kAudio, kAudioSequences);
            m_script.setSequences(input, s, kMIDI, 1);
            m_script.sequence(input, s, kMIDI, 0).number = kAudioSequences;
            // A MIDI sequence carries MIDI-conformant data (IEC 61883-6), as every device's does.
            m_script.sequence(input, s, kMIDI, 0).dataType = VelmorTarn::kDataTypeMIDI;
            if (!input) m_script.stream(input, s).channel = setUpChannel(m_guid, s);
        }
    }
    // The node runs at the rate it was last set to, by this program or another one.
    m_keptRate = ReadKeptRate();
    for (bool input : {false, true}) {
        for (UInt32 s = 0; s < kStreamsPerSide; ++s) m_script.stream(input, s).sfc = m_keptRate.value_or(kUnreadRate);
    }
    m_script.halProperties = {
        {"selInputChanMask", kAllSelected},
        {"selOutputChanMask", kAllSelected},
    };
    m_script.guid = m_guid;
    // The device runs as fast as its link, as its configuration ROM gives it.
    m_script.maxSpeed = linkSpeedOf(m_configROM.busOptions);
    TestTransporters::added(this);
}

CTestTransporter::~CTestTransporter() { TestTransporters::removed(this); }

std::vector<char> CTestTransporter::GetHALPropertyList() const {
    m_script.GetHALPropertyList();  // logged and failed like the others
    std::set<std::string> names{kActualSFC, kWordClockMaster, kRecoverDefParams, kIsWordClockMaster,
                                kSupportedSFCList};
    for (const auto& [name, value] : m_script.halProperties) names.insert(name);
    std::string text = "<PropertyList>";
    for (const std::string& name : names) text += "<name>" + name + "</name>";
    text += "</PropertyList>";
    return {text.begin(), text.end()};
}

OSStatus CTestTransporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    const bool answeredHere = name == kActualSFC || name == kIsWordClockMaster || name == kSupportedSFCList;
    if (!answeredHere || m_script.halProperties.count(name) != 0) return m_script.GetHALPropertyValue(name, value);
    // Asked of the script all the same, so that a failure it was told to give comes back.
    std::string unused;
    if (OSStatus status = m_script.GetHALPropertyValue(name, unused); status != noErr && status != resNotFound) {
        return status;
    }
    if (name == kIsWordClockMaster) {
        value = m_role;
        return noErr;
    }
    if (name == kSupportedSFCList) {
        value = kSupportedRates;
        return noErr;
    }
    // Measured as the rate the first output stream (else the first input stream) runs at; a node this computer
    // does not control cannot be asked.
    const FakeStream* first = nullptr;
    for (bool input : {false, true}) {
        try {
            if (first == nullptr) first = &m_script.stream(input, 0);
        } catch (const std::out_of_range&) {
        }
    }
    value = IsUnderControl() && first != nullptr ? std::to_string(first->sfc) : "Error";
    return noErr;
}

bool CTestTransporter::SetHALProperty(const std::string& name, const std::string& value) {
    if (!m_script.SetHALProperty(name, value)) return false;
    // Write-only properties: accepted, not kept. The role given is the role the device reports, as a device's own
    // clock register tells it.
    if (name == kWordClockMaster || name == kRecoverDefParams) m_script.halProperties.erase(name);
    if (name == kWordClockMaster) m_role = value;
    if (name != kRecoverDefParams && m_subject != nullptr) m_subject->raiseEvent();
    return true;
}

OSStatus CTestTransporter::SetSFC(bool input, UInt32 stream, UInt32 rate) {
    if (OSStatus status = CScriptedTransporter::SetSFC(input, stream, rate); status != noErr) return status;
    // The node runs at the rate of its first output stream (the rate "ActualSFC" reports): that one is kept.
    if (input || stream != 0 || m_keptRate == rate) return noErr;
    // A write that fails may or may not have reached the node: until one succeeds, what it keeps is unknown.
    m_keptRate.reset();
    const OSStatus status =
        fw1394::RetryWhileBusy([&] { return m_device.WriteQuadlet(KeptRateAddress(), rate, nullptr); });
    if (status == noErr) m_keptRate = rate;
    return status;
}

OSStatus CTestTransporter::SetEnablerAddress() {
    // The node keeps its rate across bus resets, but while this computer did not hold it another program may have
    // set it.
    const bool lostSince = m_claimedOnce && !IsUnderControl();
    const OSStatus status = CScriptedTransporter::SetEnablerAddress();
    if (status != noErr) return status;
    if (lostSince) m_keptRate.reset();
    m_claimedOnce = true;
    return status;
}

UInt64 CTestTransporter::KeptRateAddress() const { return GetAddressTARNSpace() + kSampleRateRegister; }

std::optional<UInt32> CTestTransporter::ReadKeptRate() const {
    UInt32 rate = 0;
    const OSStatus status =
        fw1394::RetryWhileBusy([&] { return m_device.ReadQuadlet(KeptRateAddress(), &rate, nullptr); });
    // A register that reads 0 holds no rate.
    if (status != noErr || rate == 0) return std::nullopt;
    return rate;
}

}  // namespace tarn_test
