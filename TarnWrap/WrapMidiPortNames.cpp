// The computer's MIDI ports on the network, as other programs see them: the entities of the "Tarn Network"
// CoreMIDI device. Each takes the nickname of the streaming-driver plug it stands for, and CoreMIDI is restarted
// once when a name really changed, so that programs show the new names.
#include <exception>
#include <string>
#include <vector>

#include "CFDictionary.h"
#include "CFString.h"
#include "CoreMIDI.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnCFStringText.h"
#include "TarnWrap.h"
#include "WrapForwarding.h"
#include "WrapState.h"

using VelmorTarn::ITarnBusManager;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

namespace {

// The model under which the system's MIDI driver publishes the network's ports.
const char kTarnNetworkModel[] = "Tarn Network";

// Releases a CoreFoundation object at the end of a scope.
template <class Ref>
class CFHolder {
public:
    explicit CFHolder(Ref object = nullptr) : m_object(object) {}
    ~CFHolder() {
        if (m_object != nullptr) CFRelease(m_object);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    Ref get() const { return m_object; }
    Ref* out() { return &m_object; }

private:
    Ref m_object;
};

// The driver's plugs that name entities, in order: its MIDI outputs, then its audio outputs carrying MIDI.
std::vector<UInt32> namedPlugIds(ITarnDevice* driver) {
    std::vector<unsigned int> ids;
    driver->getPlugIds(false, VelmorTarn::kPlugTypeMIDI, ids);
    std::vector<unsigned int> audio;
    driver->getPlugIds(false, VelmorTarn::kPlugTypeAudio, audio);
    for (UInt32 id : audio) {
        ITarnPlug* plug = driver->getPlug(false, VelmorTarn::kPlugTypeAudio, id);
        if (plug != nullptr && plug->getDataType() == VelmorTarn::kDataTypeMIDI) ids.push_back(id);
    }
    return ids;
}

// The driver plug of an id: a MIDI plug, else an audio plug carrying MIDI. Neither is a failure.
ITarnPlug* namedPlug(ITarnDevice* driver, UInt32 id) {
    for (UInt32 type : {VelmorTarn::kPlugTypeMIDI, VelmorTarn::kPlugTypeAudio}) {
        try {
            if (ITarnPlug* plug = driver->getPlug(false, type, id)) return plug;
        } catch (...) {
        }
    }
    throw std::exception();
}

bool isTarnNetwork(MIDIDeviceRef device) {
    CFHolder<CFStringRef> model;
    if (MIDIObjectGetStringProperty(device, kMIDIPropertyModel, model.out()) != noErr) return false;
    CFHolder<CFStringRef> expected(CFStringCreateWithCString(nullptr, kTarnNetworkModel, kCFStringEncodingMacRoman));
    return CFEqual(model.get(), expected.get());
}

bool hasName(MIDIEntityRef entity) {
    CFHolder<CFPropertyListRef> properties;
    if (MIDIObjectGetProperties(entity, properties.out(), true) != noErr || properties.get() == nullptr) return false;
    return CFDictionaryContainsKey(static_cast<CFDictionaryRef>(properties.get()), kMIDIPropertyName);
}

// Gives the entity the name; true when it differed from the one it had.
bool rename(MIDIEntityRef entity, const std::string& name) {
    CFHolder<CFStringRef> newName(TarnCFStringCreateWithText(name));
    CFHolder<CFStringRef> oldName;
    const bool changed = MIDIObjectGetStringProperty(entity, kMIDIPropertyName, oldName.out()) != noErr ||
                         CFStringCompare(oldName.get(), newName.get(), 0) != kCFCompareEqualTo;
    MIDIObjectRemoveProperty(entity, kMIDIPropertyName);
    MIDIObjectSetStringProperty(entity, kMIDIPropertyName, newName.get());
    return changed;
}

}  // namespace

void fixUpMidiPlugNames(WrapHandle driverHandle) {
    ITarnDevice* driver = as<ITarnDevice>(driverHandle);
    for (ItemCount d = 0; d < MIDIGetNumberOfDevices(); ++d) {
        const MIDIDeviceRef device = MIDIGetDevice(d);
        if (!isTarnNetwork(device)) continue;
        const std::vector<UInt32> ids = namedPlugIds(driver);
        std::size_t position = 0;
        for (ItemCount e = 0; e < MIDIDeviceGetNumberOfEntities(device) && position < ids.size(); ++e) {
            const MIDIEntityRef entity = MIDIDeviceGetEntity(device, e);
            if (!hasName(entity)) continue;
            // A plug without a connection is named all the same, so that entities and plugs stay in step.
            ITarnPlug* plug = namedPlug(driver, ids[position]);
            if (rename(entity, plug->getNickName())) wrapState().m_midiRestartFlg = true;
            ++position;
        }
    }
}

extern "C" void WrapMidiPortNamesCheckTimer() {
    WrapState& state = wrapState();
    state.m_midiRestartFlg = false;
    for (ITarnBusManager* busManager : state.m_busMgrList) fixUpMidiPlugNames(busManager->getConnectionManagerDevice());
    if (state.m_midiRestartFlg) MIDIRestart();
}
