/*
 * Keeps one process-wide table from kind to factory, which add() and find() reach under its mutex.
 */
#include "fwsim/scenario/DeviceModels.h"

#include <map>
#include <mutex>

#include "fwsim/devices/ksv/KsvFactory.h"
#include "fwsim/devices/hb7/HB7DeviceFactory.h"
#include "fwsim/devices/testnode/TestNodeFactory.h"
#include "fwsim/devices/vtr08/VTR08DeviceFactory.h"
#include "fwsim/devices/asyncport/AsyncPortFactory.h"

namespace fwsim {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, DeviceModelFactory> factories{{"testnode", makeTestNodeFromParams},
                                                        {"ksv", makeKsvFromParams},
                                                        {"hb7", makeHB7FromParams},
                                                        {"vtr08", makeVTR08FromParams},
                                                        {"asyncport", makeAsyncPortFromParams}};
};

// Built on first use, so add() also works from another file's static initialiser.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

void DeviceModels::add(const std::string& kind, DeviceModelFactory factory) {
    std::lock_guard lock(table().mutex);
    // A kind already present is replaced, built-in ones included.
    table().factories[kind] = std::move(factory);
}

DeviceModelFactory DeviceModels::find(const std::string& kind) {
    std::lock_guard lock(table().mutex);
    auto it = table().factories.find(kind);
    // The factory is returned as a copy, so the caller runs it without holding the lock, and a
    // later add() does not affect it. Looking up with find() keeps unknown kinds from being
    // inserted as empty entries.
    return it == table().factories.end() ? DeviceModelFactory{} : it->second;
}

}  // namespace fwsim
