// A stand-in for IOFireWireLib's AV/C unit plug-in, registered for the AV/C unit type while the object lives: it
// counts opens and closes, keeps the last FCP command and answers ACCEPTED with the command's other bytes.
#pragma once

#include <mutex>
#include <vector>

#include "IOFireWireAVCLib.h"
#include "TarnIOKit.h"

namespace tarnasync::test {

// Registers a factory for the AV/C unit plug-in type on construction and withdraws it on
// destruction. A creation request gets a heap-allocated Unit, which shows itself to the caller as
// two Maps, one per interface; the static functions receive a Map's address and find the Unit
// through it. Units keep their own reference counts, while the open and close counts and the last
// command sit in the outer object, where its units share them under one mutex. Units hold a plain
// pointer to that object, so it must still exist when they are opened, closed or sent a command.
class FakeAVCUnitType {
public:
    FakeAVCUnitType() {
        TarnIORegisterPlugInType(kIOFireWireAVCLibUnitTypeBytes, [this](io_service_t, IOCFPlugInInterface*** out) {
            // The unit starts with one reference, which belongs to the caller and is given back
            // through release.
            auto* unit = new Unit{this};
            *out = reinterpret_cast<IOCFPlugInInterface**>(&unit->plugIn);
            return kIOReturnSuccess;
        });
    }
    ~FakeAVCUnitType() { TarnIOUnregisterPlugInType(kIOFireWireAVCLibUnitTypeBytes); }
    // The registered factory has captured this object's address, so a copy would not be the one it
    // reports to, and its destructor would unregister the type early.
    FakeAVCUnitType(const FakeAVCUnitType&) = delete;
    FakeAVCUnitType& operator=(const FakeAVCUnitType&) = delete;

    int opens() {
        std::lock_guard lock(m_mutex);
        return m_opens;
    }
    int closes() {
        std::lock_guard lock(m_mutex);
        return m_closes;
    }
    std::vector<UInt8> lastCommand() {
        std::lock_guard lock(m_mutex);
        return m_lastCommand;
    }

private:
    struct Unit;
    struct Map {
        // Has to stay the first member: callers treat the Map's address as an interface pointer
        // and read the function table from its start.
        const void* table;
        Unit* unit;
    };
    struct Unit {
        explicit Unit(FakeAVCUnitType* t) : type(t) {}
        FakeAVCUnitType* type;
        // Both maps store the unit's own address, so a Unit must stay where it was created and not
        // be copied.
        Map plugIn{&kPlugInTable, this};
        Map avc{&kUnitTable, this};
        UInt32 references = 1;
    };

    static Unit* of(void* self) { return static_cast<Map*>(self)->unit; }
    static HRESULT queryInterface(void* self, REFIID iid, LPVOID* ppv) {
        Unit* unit = of(self);
        if (iid == kIOFireWireAVCLibUnitInterfaceBytes) {
            *ppv = &unit->avc;
        } else if (iid == kIOCFPlugInInterfaceUUIDBytes || iid == kIOKitIUnknownUUIDBytes) {
            *ppv = &unit->plugIn;
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // One count covers both interfaces, so the unit lives until the references taken through
        // either pointer are released.
        ++unit->references;
        return S_OK;
    }
    static ULONG addRef(void* self) { return ++of(self)->references; }
    static ULONG release(void* self) {
        Unit* unit = of(self);
        const ULONG left = --unit->references;
        if (left == 0) delete unit;
        return left;
    }
    static IOReturn probe(void*, CFDictionaryRef, io_service_t, SInt32*) { return kIOReturnSuccess; }
    static IOReturn start(void*, CFDictionaryRef, io_service_t) { return kIOReturnSuccess; }
    static IOReturn stop(void*) { return kIOReturnSuccess; }
    static IOReturn open(void* self) {
        std::lock_guard lock(of(self)->type->m_mutex);
        ++of(self)->type->m_opens;
        return kIOReturnSuccess;
    }
    static void close(void* self) {
        std::lock_guard lock(of(self)->type->m_mutex);
        ++of(self)->type->m_closes;
    }
    static IOReturn avcCommand(void* self, const UInt8* command, UInt32 length, UInt8* response, UInt32* responseLength) {
        FakeAVCUnitType* type = of(self)->type;
        std::lock_guard lock(type->m_mutex);
        type->m_lastCommand.assign(command, command + length);
        // responseLength brings in the room and takes out the length used. Three command bytes
        // with room for two are refused, yet lastCommand already holds them because the copy comes
        // first.
        if (*responseLength < length || length == 0) return kIOReturnBadArgument;
        response[0] = 0x09;  // ACCEPTED
        for (UInt32 i = 1; i < length; ++i) response[i] = command[i];
        *responseLength = length;
        return kIOReturnSuccess;
    }

    static constexpr IOCFPlugInInterface kPlugInTable = {nullptr, queryInterface, addRef, release, 1, 0,
                                                         probe,   start,          stop};
    static constexpr IOFireWireAVCLibUnitInterface kUnitTable = {nullptr, queryInterface, addRef,    release,
                                                                 open,    close,          avcCommand};

    std::mutex m_mutex;
    int m_opens = 0;
    int m_closes = 0;
    std::vector<UInt8> m_lastCommand;
};

}  // namespace tarnasync::test
