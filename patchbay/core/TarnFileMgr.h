// A scratch model that a document's reader fills from a file before it is handed to the live model.
#pragma once

#include <cstdint>

#include "TarnInterfaceList.h"
#include "TarnOwnedArray.h"

class CTarnFileMgr {
public:
    virtual ~CTarnFileMgr() = default;

    std::uint32_t GetNumberOfInterface() const { return m_count; }
    void SetNumberOfInterface(std::uint32_t n) { m_count = n; }
    // Interface i, or null for an index past the count.
    CTarnInterfaceList* GetInterfaceList(std::uint32_t i) const { return m_interfaces.At(i, m_count); }
    // The whole array, for handing the tree to the live model.
    CTarnInterfaceList* GetInterfaceArray() const { return m_interfaces.Get(); }
    void SetInterfaceList(CTarnInterfaceList* interfaces) { m_interfaces.Adopt(interfaces); }
    // Gives up the array without destroying it (it has moved to another holder).
    CTarnInterfaceList* DetachInterfaceList() {
        CTarnInterfaceList* array = m_interfaces.Get();
        m_interfaces.Detach();
        return array;
    }
    void ReleaseTarnIFList() { m_interfaces.Release(); }

private:
    std::uint32_t m_count = 0;
    TarnOwnedArray<CTarnInterfaceList> m_interfaces;
};
