// Asynchronous transactions on a node: a command object is made on an open C1394Device, given to one of the
// device's transaction calls, and reports completion through its callback on the run loop of the thread that
// opened the device. Destroying a command whose transaction is still pending withdraws it, or waits for it (at
// most 600 ticks) when it can no longer be withdrawn.
#pragma once

#include <cstdint>

#include "MacTypes.h"

class C1394Device;
class C1394Command;
class C1394CommandVars;

// Completion: the command, its parameter and the transaction's status.
using C1394CommandCallback = void (*)(C1394Command* command, void* parameter, SInt32 status);

class C1394Command {
public:
    C1394Command(C1394Device* device, C1394CommandCallback callback, void* parameter);
    virtual ~C1394Command();
    C1394Command(const C1394Command&) = delete;
    C1394Command& operator=(const C1394Command&) = delete;

    virtual C1394Device* GetDevicePtr() const;
    virtual void* GetParameter() const;
    // Bytes the last completed transaction moved (0 before a completion).
    virtual UInt32 GetTransferredBytes() const;

    // The node-relative target (bits 47-0).
    void SetAddress(UInt64 address);
    void SetBuffer(UInt32 size, UInt8* buffer);
    // The caller's value pointer (reads, compare-and-swap) or the quadlet to write.
    void SetData(std::uintptr_t word);
    // -28 when the command could not be made (its device was not open).
    OSStatus Submit() const;

    // The command's state, for the completion functions.
    C1394CommandVars* GetCommandVars() const { return m_vars; }

protected:
    // The shared IOFireWireLib device interface of an open device, else null.
    static void* OpenDeviceInterfaceOf(C1394Device* device);

    C1394Device* m_device;
    C1394CommandCallback m_callback;
    void* m_parameter;
    C1394CommandVars* m_vars;
};

#define TARN_DECLARE_1394_COMMAND(Name)                                                   \
    class Name : public C1394Command {                                                    \
    public:                                                                               \
        Name(C1394Device* device, C1394CommandCallback callback, void* parameter);        \
        ~Name() override;                                                                 \
    };

TARN_DECLARE_1394_COMMAND(C1394ReadQuadletCommand)
TARN_DECLARE_1394_COMMAND(C1394ReadBlockCommand)
TARN_DECLARE_1394_COMMAND(C1394WriteQuadletCommand)
TARN_DECLARE_1394_COMMAND(C1394WriteBlockCommand)

#undef TARN_DECLARE_1394_COMMAND

class C1394CompareSwap32Command : public C1394Command {
public:
    C1394CompareSwap32Command(C1394Device* device, C1394CommandCallback callback, void* parameter);
    ~C1394CompareSwap32Command() override;
    void SetValues(UInt32 expected, UInt32 newValue);
};

class C1394CompareSwap64Command : public C1394Command {
public:
    C1394CompareSwap64Command(C1394Device* device, C1394CommandCallback callback, void* parameter);
    ~C1394CompareSwap64Command() override;
    void SetValues(UInt64 expected, UInt64 newValue);
};
