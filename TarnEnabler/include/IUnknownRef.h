// Holds one reference to a plug-in's COM-style interface and gives it back with Release when let go. Copies
// add a reference of their own.
#pragma once

#include <utility>

#include "HALPlugInInterfaces.h"

class IUnknownRef {
public:
    IUnknownRef() = default;
    // Takes over a reference the caller already holds (a QueryInterface result, for instance).
    static IUnknownRef adopt(IUnknown* object) {
        IUnknownRef ref;
        ref.m_object = object;
        return ref;
    }
    IUnknownRef(const IUnknownRef& other) : m_object(other.m_object) {
        if (m_object != nullptr) m_object->AddRef();
    }
    IUnknownRef(IUnknownRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    IUnknownRef& operator=(IUnknownRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~IUnknownRef() { reset(); }

    IUnknown* get() const { return m_object; }
    IUnknown* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Gives the reference back now.
    void reset() {
        if (IUnknown* object = std::exchange(m_object, nullptr)) object->Release();
    }
    // Hands the reference to the caller, who must Release it.
    IUnknown* detach() { return std::exchange(m_object, nullptr); }

private:
    IUnknown* m_object = nullptr;
};
