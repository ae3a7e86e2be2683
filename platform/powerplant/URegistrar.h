// Class ids to creators: layouts name each object's class by a four-character id, and the registrar makes it
// from its data. Registering an id again replaces its creator, so a program can put its own class in place of
// the framework's.
#pragma once

#include <type_traits>
#include <vector>

#include "LAttachment.h"
#include "LCommander.h"
#include "LPane.h"

class LStream;

// What a creator made, seen as each of the framework's kinds it is (null where it is not one).
struct SCreatedObject {
    void* object = nullptr;
    LPane* pane = nullptr;
    LAttachment* attachment = nullptr;
    LCommander* commander = nullptr;
};

using ClassCreatorFunc = SCreatedObject (*)(LStream* stream);

class URegistrar {
public:
    static void RegisterClass(ClassIDT id, ClassCreatorFunc creator);
    static void UnregisterClass(ClassIDT id);
    static bool IsRegistered(ClassIDT id);
    // Throws LException(paramErr, -50) for an unknown class id.
    static SCreatedObject CreateObject(ClassIDT id, LStream* stream);

    // Stand-in extension for tests: the ids given a creator since the log was last forgotten, in order.
    static const std::vector<ClassIDT>& TarnRegistrationLog();
    static void TarnForgetRegistrationLog();
};

template <class T>
class TRegistrar {
public:
    static SCreatedObject CreateFromStream(LStream* stream) {
        T* made = new T(stream);
        SCreatedObject result;
        result.object = made;
        if constexpr (std::is_base_of_v<LPane, T>) {
            result.pane = made;
        }
        if constexpr (std::is_base_of_v<LAttachment, T>) {
            result.attachment = made;
        }
        if constexpr (std::is_base_of_v<LCommander, T>) {
            result.commander = made;
        }
        return result;
    }
    static void Register(ClassIDT id) { URegistrar::RegisterClass(id, &CreateFromStream); }
    explicit TRegistrar(ClassIDT id) { Register(id); }
};

// Registers T under its class id (T::class_ID).
template <class T>
void RegisterClass_() {
    TRegistrar<T>::Register(T::class_ID);
}
