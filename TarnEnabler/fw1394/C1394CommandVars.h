// The state of one command object: its completion, whether a transaction is pending, and the IOFireWireLib
// command that carries it. The completion functions below are IOFireWireLib's callbacks, with the state as refcon.
#pragma once

#include <cstdint>

#include "C1394Command.h"
#include "MacTypes.h"

struct IOFireWireCommandInterface_t;

class C1394CommandVars {
public:
    // How long a destructor waits for a completion that cannot be withdrawn, in ticks (1/60 s).
    static constexpr UInt32 kWaitForCallbackTicks = 600;

    C1394CommandVars(C1394Command* owner, C1394CommandCallback callback, void* parameter);
    // Releases the IOFireWireLib command (withdrawing a pending transaction).
    virtual ~C1394CommandVars();
    C1394CommandVars(const C1394CommandVars&) = delete;
    C1394CommandVars& operator=(const C1394CommandVars&) = delete;

    // 0 when nothing is pending or the transaction could be withdrawn; otherwise runs the event loop until the
    // completion arrives (0) or 600 ticks have passed (0xE00002D6).
    virtual OSStatus WaitForCallback();

    // The generic completion: calls the owner's callback and ends the pending state.
    static void Callback(void* state, int status);

    // The data word in bus order, as a write-quadlet command sends it.
    void setData(std::uintptr_t word);

    C1394Command* owner;
    C1394CommandCallback callback;
    void* parameter;
    UInt32 pending = 0;
    IOFireWireCommandInterface_t** command = nullptr;
    std::uintptr_t data = 0;
    UInt8 quadletBuffer[4] = {};  // transfer buffer of the quadlet read, first buffer of the block commands
    UInt8 dataQuadlet[4] = {};    // the data word's quadlet in bus order: what a write-quadlet command sends
    UInt32 transferred = 0;       // bytes the last completed transaction moved
    UInt8 reserved[16];
};

// IOFireWireLib completions of the six command classes; each acts only for a command of its own class.
void C1394ReadQuadletCommand_Callback(void* state, IOReturn status);
void C1394ReadBlockCommand_Callback(void* state, IOReturn status);
void C1394WriteQuadletCommand_Callback(void* state, IOReturn status);
void C1394WriteBlockCommand_Callback(void* state, IOReturn status);
void C1394CompareSwap32Command_Callback(void* state, IOReturn status);
void C1394CompareSwap64Command_Callback(void* state, IOReturn status);
