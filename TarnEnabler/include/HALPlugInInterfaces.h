// The C++ COM shape of the transporter plug-ins: the interfaces a plug-in bundle's factory object answers and
// the dispatch through which a property list reaches the transporter that serves a property table. These are
// plain abstract classes (no reserved first slot); the enabler and every plug-in call them only through their
// tables of virtual operations, so the order of the operations below is binding.
#pragma once

#include <string>

#include "CFUUID.h"
#include "IEEE1394Objects.h"
#include "MacTypes.h"
#include "TransporterModelID.h"

class CTransporter;
class C1394Bus;

namespace VelmorTarn {
class Subject;
class IApplicationProperties;
}  // namespace VelmorTarn

// COM result (0 success, negative failure; see S_OK, E_NOTIMPL, E_NOINTERFACE) and reference count.
using HRESULT = SInt32;
using ULONG = UInt32;

// 00000000-0000-0000-C000-000000000046: the identity interface every COM object answers.
inline constexpr CFUUIDBytes IID_IUnknown = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// B0B75C3A-E599-4656-A93B-C8F2F65B521D: both the CFPlugIn type of a transporter bundle and the interface id of
// its factory. The CFUUID object of the same id, IID_IHALFactory, comes with the plug-in manager.
inline constexpr CFUUIDBytes IID_IHALFactoryBytes = {0xB0, 0xB7, 0x5C, 0x3A, 0xE5, 0x99, 0x46, 0x56,
                                                     0xA9, 0x3B, 0xC8, 0xF2, 0xF6, 0x5B, 0x52, 0x1D};

class IUnknown {
public:
    // For a known interface id: adds one reference, stores the object in *out and returns 0. Otherwise stores
    // null and returns E_NOINTERFACE.
    virtual HRESULT QueryInterface(CFUUIDBytes iid, void** out) = 0;
    // Adds one reference; the new count.
    virtual ULONG AddRef() = 0;
    // Removes one reference; the new count. At 0 the object deletes itself.
    virtual ULONG Release() = 0;

protected:
    // Objects go away through Release, never through a pointer to this interface.
    ~IUnknown() = default;
};

class IHALFactory : public IUnknown {
public:
    virtual ~IHALFactory() = default;
    // Creates the bundle's transporter for one node and stores it in *out (the caller owns it); 0 on success,
    // a negative result when no transporter was made. The model id names the bundle and is not needed by it.
    virtual HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device,
                            TransporterModelID model, VelmorTarn::Subject* subject,
                            VelmorTarn::IApplicationProperties* properties) = 0;
};

// What a transporter gives a property list for one of its property tables. row is the index of the row inside
// that table. The list has already converted the text: number for numeric rows, flag for on/off rows; text is
// passed for every row. Both answer true when the row was handled.
class IHALPropertyDispatch {
public:
    virtual ~IHALPropertyDispatch() = default;
    virtual bool setProperty(unsigned row, unsigned number, bool flag, const std::string& text) = 0;
    // text arrives holding a placeholder; a string row replaces it.
    virtual bool getProperty(unsigned row, unsigned* number, bool* flag, std::string& text) = 0;
};
