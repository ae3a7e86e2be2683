// Keeps an object open for the lifetime of a scope: opens it when it is closed and closes it again at the end;
// an object that was already open is left as it is. Works with any class that offers isOpen(), open() (a status)
// and close(): the interface, bus and device of the FireWire layer and their device-model views.
#pragma once

#include "ETarnException.h"
#include "MacTypes.h"

template <class T>
class CAutoOpener {
public:
    // A null object raises 1011; an open that fails raises 1009.
    explicit CAutoOpener(T* object) : m_object(object) {
        if (m_object == nullptr) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
        if (!m_object->isOpen()) {
            if (m_object->open() != 0) VelmorTarn::raise<VelmorTarn::ETarnCantOpen>();
            m_opened = 1;
        }
    }
    ~CAutoOpener() {
        if (m_object != nullptr && m_opened != 0) m_object->close();
        m_object = nullptr;
    }
    CAutoOpener(const CAutoOpener&) = delete;
    CAutoOpener& operator=(const CAutoOpener&) = delete;

private:
    T* m_object;
    UInt32 m_opened = 0;  // 1 when this opener opened the object and must close it
};
