/*
 * Keeps what tests have asked of coming transporters in one process-wide registry and applies it
 * when the bundle makes one. Requests queue up by GUID. Making a transporter logs the call, builds
 * the object, then either consumes a pending failure and deletes it again, or runs the node's
 * setups on it. Transporters enter and leave the live list from their own constructor and
 * destructor, which take the registry's lock too, so neither may run while that lock is held.
 */
#include "TestTransporters.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "MacErrors.h"
#include "TestTransporter.h"

namespace tarn_test {

namespace {

// The mutex guards every list and is not recursive. The transporters in the live list are not
// owned here.
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<UInt64, TestTransporters::Setup>> setups;
    std::vector<std::pair<UInt64, HRESULT>> makeFailures;
    std::vector<std::pair<UInt64, ETarnCode>> constructorThrows;
    std::vector<CTestTransporter*> live;
    std::vector<MakeHALCall> calls;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// A transporter whose GUID could not be read has GUID 0 and so matches only entries given for
// kAnyNode.
bool matches(UInt64 scripted, UInt64 guid) { return scripted == kAnyNode || scripted == guid; }

// Takes the first pending entry for the node out of the list.
template <class Value>
std::optional<Value> takeFor(std::vector<std::pair<UInt64, Value>>& pending, UInt64 guid) {
    // Entries match in the order given, exact or kAnyNode alike: with -1 pending for any node and
    // then -2 for node 5, node 5 gets -1 on its first make and -2 on its second.
    const auto found =
        std::find_if(pending.begin(), pending.end(), [&](const auto& e) { return matches(e.first, guid); });
    if (found == pending.end()) return std::nullopt;
    Value value = found->second;
    pending.erase(found);
    return value;
}

}  // namespace

void TestTransporters::script(UInt64 guid, Setup setup) {
    std::lock_guard lock(registry().mutex);
    registry().setups.emplace_back(guid, std::move(setup));
}

void TestTransporters::failMakeHAL(UInt64 guid, HRESULT result) {
    std::lock_guard lock(registry().mutex);
    registry().makeFailures.emplace_back(guid, result);
}

void TestTransporters::throwFromConstructor(UInt64 guid, ETarnCode code) {
    std::lock_guard lock(registry().mutex);
    registry().constructorThrows.emplace_back(guid, code);
}

std::vector<CTestTransporter*> TestTransporters::live() {
    std::lock_guard lock(registry().mutex);
    return registry().live;
}

CTestTransporter* TestTransporters::forGUID(UInt64 guid) {
    std::lock_guard lock(registry().mutex);
    const auto& all = registry().live;
    // New transporters are appended, so searching from the back meets the newest first.
    const auto found = std::find_if(all.rbegin(), all.rend(), [&](CTestTransporter* t) { return t->guid() == guid; });
    return found == all.rend() ? nullptr : *found;
}

std::vector<MakeHALCall> TestTransporters::calls() {
    std::lock_guard lock(registry().mutex);
    return registry().calls;
}

void TestTransporters::reset() {
    std::lock_guard lock(registry().mutex);
    registry().setups.clear();
    registry().makeFailures.clear();
    registry().constructorThrows.clear();
    registry().calls.clear();
}

void TestTransporters::added(CTestTransporter* transporter) {
    std::lock_guard lock(registry().mutex);
    registry().live.push_back(transporter);
}

void TestTransporters::removed(CTestTransporter* transporter) {
    std::lock_guard lock(registry().mutex);
    std::erase(registry().live, transporter);
}

HRESULT TestTransporters::make(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device,
                               TransporterModelID model, VelmorTarn::Subject* subject,
                               VelmorTarn::IApplicationProperties* properties) {
    if (out == nullptr) return E_FAIL;
    *out = nullptr;
    {
        // Logged before construction, so a call whose constructor throws is still counted.
        std::lock_guard lock(registry().mutex);
        registry().calls.push_back(MakeHALCall{bus, device, model, subject, properties});
    }
    // The base constructor may throw (node not open, address map unreadable); that passes to the caller.
    auto* made = new CTestTransporter(bus, device, subject);
    // Pending entries are matched by GUID, which is known only once the transporter is built.
    const UInt64 guid = made->guid();
    std::optional<HRESULT> failure;
    std::optional<ETarnCode> thrown;
    std::vector<Setup> setups;
    {
        std::lock_guard lock(registry().mutex);
        failure = takeFor(registry().makeFailures, guid);
        // A pending failure goes first and leaves a pending throw for the node's next make.
        if (!failure) thrown = takeFor(registry().constructorThrows, guid);
        for (const auto& [scripted, setup] : registry().setups) {
            // Setups are copied, not taken, so they apply to later transporters too, until reset.
            if (matches(scripted, guid)) setups.push_back(setup);
        }
    }
    if (failure || thrown) {
        delete made;
        if (thrown) throw *thrown;
        return *failure;
    }
    // Run without the lock, so a setup may itself call this class.
    for (const Setup& setup : setups) setup(*made);
    *out = made;
    return S_OK;
}

}  // namespace tarn_test
