// Asynchronous transactions on an open C1394Device: a command wraps one IOFireWireLib command on the node's device
// interface. Submit starts it; its completion runs later, on the run loop of the thread that opened the device,
// and calls the callback with (command, refcon, status). Destroying a command whose transaction is still in
// flight cancels it; when the platform cannot cancel, the destructor waits up to 10 s for the completion while
// letting events run.
//
// Constructors throw kIOReturnNotOpen (SInt32) on a device that is not open, memFullErr when the platform command
// cannot be made.
#pragma once

#include <atomic>
#include <memory>

#include "IOFireWireLib.h"
#include "MacTypes.h"

namespace tarnasync {

class C1394Device;
class C1394Command;

class C1394CommandVars {
public:
    C1394CommandVars(C1394Command* owner, void (*callback)(C1394Command*, void*, IOReturn), void* refcon);
    virtual ~C1394CommandVars();
    C1394CommandVars(const C1394CommandVars&) = delete;
    C1394CommandVars& operator=(const C1394CommandVars&) = delete;

    // 0, or kIOReturnTimeout when a transaction that could not be cancelled did not complete within 10 s.
    virtual IOReturn WaitForCallback();
    // Delivers the completion: the owner's callback, then the busy flag cleared.
    void Callback(IOReturn status);

    C1394Command* m_owner;
    void (*m_callback)(C1394Command*, void*, IOReturn);
    void* m_refcon;
    std::atomic<bool> m_busy{false};
    IOFireWireLibCommandRef m_command = nullptr;
    // Where a quadlet read or a swap delivers its result (host order), when set.
    void* m_resultPlace = nullptr;
    // A quadlet write's value as its bus bytes, which the platform command sends from here.
    UInt32 m_value = 0;
    // A quadlet read's buffer: the bus bytes it received.
    UInt32 m_receive = 0;
};

class C1394Command {
public:
    using Callback = void (*)(C1394Command* command, void* refcon, IOReturn status);

    virtual ~C1394Command();
    C1394Command(const C1394Command&) = delete;
    C1394Command& operator=(const C1394Command&) = delete;

    virtual C1394Device* GetDevicePtr() const;
    virtual void* GetParameter() const;
    // Always 0 (the platform's count is not passed on).
    virtual UInt32 GetTransferredBytes() const;

    // The platform command's target: node 0 (the command is bound to its node), the 48-bit offset.
    void SetAddress(UInt64 address);
    void SetBuffer(UInt32 size, void* buffer);
    void SetData(UInt32 value);
    // Sets the busy flag and submits; the platform's answer.
    IOReturn Submit();

    C1394CommandVars& Vars() const { return *m_vars; }

protected:
    C1394Command(C1394Device* device, Callback callback, void* refcon);
    // Makes the platform command on the device's node (initial target node 0, offset 0xFFFF_F000_040C,
    // fail-on-reset off, generation 0); throws memFullErr when the platform makes none.
    using Maker = IOFireWireLibCommandRef (*)(IOFireWireLibDeviceRef device, io_object_t node, const FWAddress* at,
                                              C1394CommandVars* vars);
    void MakePlatformCommand(Maker maker);

private:
    C1394Device* m_device;
    Callback m_callback;
    void* m_refcon;
    std::unique_ptr<C1394CommandVars> m_vars;
};

class C1394ReadQuadletCommand : public C1394Command {
public:
    C1394ReadQuadletCommand(C1394Device* device, Callback callback, void* refcon);
    ~C1394ReadQuadletCommand() override;
};

class C1394ReadBlockCommand : public C1394Command {
public:
    C1394ReadBlockCommand(C1394Device* device, Callback callback, void* refcon);
    ~C1394ReadBlockCommand() override;
};

class C1394WriteQuadletCommand : public C1394Command {
public:
    C1394WriteQuadletCommand(C1394Device* device, Callback callback, void* refcon);
    ~C1394WriteQuadletCommand() override;
};

class C1394WriteBlockCommand : public C1394Command {
public:
    C1394WriteBlockCommand(C1394Device* device, Callback callback, void* refcon);
    ~C1394WriteBlockCommand() override;
};

class C1394CompareSwap32Command : public C1394Command {
public:
    C1394CompareSwap32Command(C1394Device* device, Callback callback, void* refcon);
    ~C1394CompareSwap32Command() override;
    void SetValues(UInt32 expected, UInt32 replacement);
};

class C1394CompareSwap64Command : public C1394Command {
public:
    C1394CompareSwap64Command(C1394Device* device, Callback callback, void* refcon);
    ~C1394CompareSwap64Command() override;
    void SetValues(UInt64 expected, UInt64 replacement);
};

}  // namespace tarnasync
