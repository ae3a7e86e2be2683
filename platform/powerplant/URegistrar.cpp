#include "URegistrar.h"

#include <map>

#include "LException.h"

namespace {

std::map<ClassIDT, ClassCreatorFunc>& table() {
    static std::map<ClassIDT, ClassCreatorFunc> creators;
    return creators;
}

}  // namespace

void URegistrar::RegisterClass(ClassIDT id, ClassCreatorFunc creator) {
    if (creator == nullptr) {
        table().erase(id);
    } else {
        table()[id] = creator;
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

void URegistrar::DisposeClassTable() { table().clear(); }
