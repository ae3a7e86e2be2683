/*
 * Keeps one creator per class id in a map and looks it up when an object is made. A separate log
 * records registrations, and unregistering a class leaves its log entries in place.
 */
#include "URegistrar.h"

#include <map>

#include "LException.h"

namespace {

// Built on first use, so a TRegistrar object at namespace scope in another source file can
// register before main starts.
std::map<ClassIDT, ClassCreatorFunc>& table() {
    static std::map<ClassIDT, ClassCreatorFunc> creators;
    return creators;
}

std::vector<ClassIDT>& registrationLog() {
    static std::vector<ClassIDT> log;
    return log;
}

}  // namespace

void URegistrar::RegisterClass(ClassIDT id, ClassCreatorFunc creator) {
    if (creator == nullptr) {
        // A null creator unregisters the id and is not logged.
        table().erase(id);
    } else {
        table()[id] = creator;
        registrationLog().push_back(id);
    }
}

void URegistrar::UnregisterClass(ClassIDT id) { table().erase(id); }

bool URegistrar::IsRegistered(ClassIDT id) { return table().contains(id); }

SCreatedObject URegistrar::CreateObject(ClassIDT id, LStream* stream) {
    const auto found = table().find(id);
    if (found == table().end()) {
        throw LException(-50, "class id not registered");
    }
    return found->second(stream);
}

const std::vector<ClassIDT>& URegistrar::TarnRegistrationLog() { return registrationLog(); }

void URegistrar::TarnForgetRegistrationLog() { registrationLog().clear(); }
