/*
 * Wraps the platform's asynchronous FireWire reads, writes and compare-swaps as objects with a
 * client callback. Each concrete class creates its platform command in its constructor, passing
 * the private state as refcon; Submit marks that state busy, and a completion trampoline stores
 * any result before it runs the client's callback. The platform holds pointers into the private
 * state, so destruction first cancels the command or waits for its completion. Completions that
 * must be waited for are let in by running the event loop.
 */
#include "C1394Command.h"

#include "BusByteOrder.h"
#include "C1394Device.h"
#include "CarbonEvents.h"
#include "IEEE1394DeviceObject.h"

namespace tarnasync {

namespace {

// The initial target of every platform command: the node's configuration ROM, until SetAddress.
constexpr FWAddress kInitialTarget = {0, 0xFFFF, 0xF000'040C};
// How long a command that could not be cancelled may take to complete before its destructor gives up.
constexpr UInt32 kCallbackWaitTicks = 600;

// A compare-swap whose comparison failed still completed its transaction. It counts as success
// here, and the client recognises the mismatch by the old value that differs from the one it
// expected.
IOReturn swapStatus(IOReturn status) { return status == kIOReturnCannotLock ? kIOReturnSuccess : status; }

// The completion trampolines: the platform calls them with the command's private state as refcon. Nothing
// happens unless the state still has an owner of the trampoline's class.
template <class Command>
C1394CommandVars* ownedBy(void* refcon) {
    auto* vars = static_cast<C1394CommandVars*>(refcon);
    // The cast looks at the owner's class at this moment. Once a concrete class's destructor has
    // finished, the owner is only a C1394Command, the cast gives null and the completion is
    // dropped, which is why every concrete destructor does its own wait.
    if (vars == nullptr || dynamic_cast<Command*>(vars->m_owner) == nullptr) return nullptr;
    return vars;
}

template <class Command>
void statusCompletion(void* refcon, IOReturn status) {
    // For commands that have no result to convert: the data already lies in the buffer the
    // platform was given.
    if (C1394CommandVars* vars = ownedBy<Command>(refcon)) vars->Callback(status);
}

void readQuadletCompletion(void* refcon, IOReturn status) {
    C1394CommandVars* vars = ownedBy<C1394ReadQuadletCommand>(refcon);
    if (vars == nullptr) return;
    // Stored before the callback runs, so the client can read the quadlet from inside it.
    if (vars->m_resultPlace != nullptr) *static_cast<UInt32*>(vars->m_resultPlace) = QuadletOfStoredWord(vars->m_receive);
    vars->Callback(status);
}

void swap32Completion(void* refcon, IOReturn status) {
    C1394CommandVars* vars = ownedBy<C1394CompareSwap32Command>(refcon);
    if (vars == nullptr) return;
    // Translated first, so the old value is also fetched after a failed comparison, the case in
    // which the client needs it most.
    status = swapStatus(status);
    if (vars->m_resultPlace != nullptr && status == kIOReturnSuccess) {
        auto* old = static_cast<UInt32*>(vars->m_resultPlace);
        // The status of this fetch replaces that of the transaction: the client hears of success
        // only if the old value could be had. The value arrives in bus order and is turned to host
        // order in place.
        status = (*vars->m_command)->Locked(vars->m_command, old);
        *old = BusToHost32(*old);
    }
    vars->Callback(status);
}

// The same steps as swap32Completion with eight bytes; the result place must have room for a
// UInt64.
void swap64Completion(void* refcon, IOReturn status) {
    C1394CommandVars* vars = ownedBy<C1394CompareSwap64Command>(refcon);
    if (vars == nullptr) return;
    status = swapStatus(status);
    if (vars->m_resultPlace != nullptr && status == kIOReturnSuccess) {
        auto* old = static_cast<UInt64*>(vars->m_resultPlace);
        status = (*vars->m_command)->Locked64(vars->m_command, old);
        *old = BusToHost64(*old);
    }
    vars->Callback(status);
}

// Commands are not tied to a bus generation: with failing on reset turned off, the generation
// passed beside it plays no part.
constexpr Boolean kFailOnReset = false;
constexpr UInt32 kAnyGeneration = 0;

}  // namespace

C1394CommandVars::C1394CommandVars(C1394Command* owner, void (*callback)(C1394Command*, void*, IOReturn),
                                   void* refcon)
    : m_owner(owner), m_callback(callback), m_refcon(refcon) {}

C1394CommandVars::~C1394CommandVars() {
    // Null when MakePlatformCommand threw, since no command was ever made.
    if (m_command != nullptr) (*m_command)->Release(m_command);
}

void C1394CommandVars::Callback(IOReturn status) {
    if (m_callback != nullptr) m_callback(m_owner, m_refcon, status);
    // Cleared only after the client's callback has returned, so the loop in WaitForCallback does
    // not end while that callback is still running.
    m_busy = false;
}

// Tries the quick way first: a command that can be cancelled is idle at once. Otherwise it waits
// for the completion to clear m_busy, up to the time limit. An idle command returns immediately,
// so repeated calls cost nothing.
IOReturn C1394CommandVars::WaitForCallback() {
    if (!m_busy) return kIOReturnSuccess;
    if (m_command != nullptr && (*m_command)->Cancel(m_command, kIOReturnAborted) == kIOReturnSuccess) {
        m_busy = false;
        return kIOReturnSuccess;
    }
    const UInt32 start = TickCount();
    while (m_busy) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. At about 60 ticks a second the limit is some ten seconds.
        if (TickCount() - start >= kCallbackWaitTicks) return kIOReturnTimeout;
        EventRecord event{};
        // Runs the event loop without sleeping, which gives a completion due on this thread the
        // chance to arrive; a bare loop would keep it out.
        WaitNextEvent(everyEvent, &event, 0, nullptr);
    }
    return kIOReturnSuccess;
}

C1394Command::C1394Command(C1394Device* device, Callback callback, void* refcon)
    : m_device(device), m_callback(callback), m_refcon(refcon) {
    // Only an open device can carry commands. The constructor throws an IOKit code, so callers
    // must be ready for an SInt32.
    if (device == nullptr || !device->IsOpen()) throw SInt32{kIOReturnNotOpen};
    m_vars = std::make_unique<C1394CommandVars>(this, m_callback, m_refcon);
}

// Normally returns at once, as the concrete class's destructor has already waited.
C1394Command::~C1394Command() { m_vars->WaitForCallback(); }

// Called from the concrete constructors, as each has its own maker and trampoline. The maker gets
// the heap-allocated state as refcon, and its address stays the same for the command's whole life.
void C1394Command::MakePlatformCommand(Maker maker) {
    IEEE1394DeviceObject* node = m_device->GetDeviceOID();
    IOFireWireLibDeviceRef device = node != nullptr ? node->Device() : nullptr;
    if (device != nullptr) m_vars->m_command = maker(device, node->IOObject(), &kInitialTarget, m_vars.get());
    // A missing handle, a missing device interface and a refusal by the platform all end here with
    // the same code. The methods below can therefore use m_command without a null check.
    if (m_vars->m_command == nullptr) throw SInt32{memFullErr};
}

C1394Device* C1394Command::GetDevicePtr() const { return m_device; }

void* C1394Command::GetParameter() const { return m_refcon; }

UInt32 C1394Command::GetTransferredBytes() const {
    (*m_vars->m_command)->GetTransferredBytes(m_vars->m_command);
    return 0;
}

void C1394Command::SetAddress(UInt64 address) {
    // Splits a 48-bit address: 0xFFFFF000040C becomes high part 0xFFFF and low part 0xF000040C.
    // Bits above the 48th are cut off by the cast, so a node number placed there has no effect.
    const FWAddress target = {0, static_cast<UInt16>(address >> 32), static_cast<UInt32>(address)};
    (*m_vars->m_command)->SetTarget(m_vars->m_command, &target);
}

void C1394Command::SetBuffer(UInt32 size, void* buffer) {
    (*m_vars->m_command)->SetBuffer(m_vars->m_command, size, buffer);
}

// Only stores the value. The quadlet write passed the platform the address of m_value; the other
// commands do not use it.
void C1394Command::SetData(UInt32 value) { m_vars->m_value = value; }

IOReturn C1394Command::Submit() {
    // Checked again, as the device may have been closed since the command was constructed.
    if (!m_device->IsOpen()) return kIOReturnNotOpen;
    // Set before the platform is called, so a completion that comes in early is not overwritten by
    // a late busy mark.
    m_vars->m_busy = true;
    const IOReturn submitted = (*m_vars->m_command)->Submit(m_vars->m_command);
    // Nothing is in flight when the platform refused it.
    if (submitted != kIOReturnSuccess) m_vars->m_busy = false;
    return submitted;
}

C1394ReadQuadletCommand::C1394ReadQuadletCommand(C1394Device* device, Callback callback, void* refcon)
    : C1394Command(device, callback, refcon) {
    // Reads into m_receive instead of the client's memory, so the completion can convert the word
    // before it is passed on through m_resultPlace.
    MakePlatformCommand([](IOFireWireLibDeviceRef d, io_object_t node, const FWAddress* at, C1394CommandVars* vars) {
        return (*d)->CreateReadCommand(d, node, at, &vars->m_receive, sizeof vars->m_receive, &readQuadletCompletion,
                                       kFailOnReset, kAnyGeneration, vars,
                                       CFUUIDGetUUIDBytes(kIOFireWireReadCommandInterfaceID));
    });
}

// Waits while the object is still a C1394ReadQuadletCommand; in the base destructor the trampoline
// would no longer recognise its owner.
C1394ReadQuadletCommand::~C1394ReadQuadletCommand() { Vars().WaitForCallback(); }

C1394ReadBlockCommand::C1394ReadBlockCommand(C1394Device* device, Callback callback, void* refcon)
    : C1394Command(device, callback, refcon) {
    // m_receive only serves as the buffer at creation. SetBuffer must name the client's block
    // before Submit, or no more than this small field is filled.
    MakePlatformCommand([](IOFireWireLibDeviceRef d, io_object_t node, const FWAddress* at, C1394CommandVars* vars) {
        return (*d)->CreateReadCommand(d, node, at, &vars->m_receive, sizeof vars->m_receive,
                                       &statusCompletion<C1394ReadBlockCommand>, kFailOnReset, kAnyGeneration, vars,
                                       CFUUIDGetUUIDBytes(kIOFireWireReadCommandInterfaceID));
    });
}

C1394ReadBlockCommand::~C1394ReadBlockCommand() { Vars().WaitForCallback(); }

C1394WriteQuadletCommand::C1394WriteQuadletCommand(C1394Device* device, Callback callback, void* refcon)
    : C1394Command(device, callback, refcon) {
    // The platform gets the address of m_value, not a copy made here, so SetData needs no call to
    // the platform.
    MakePlatformCommand([](IOFireWireLibDeviceRef d, io_object_t node, const FWAddress* at, C1394CommandVars* vars) {
        return (*d)->CreateWriteCommand(d, node, at, &vars->m_value, sizeof vars->m_value,
                                        &statusCompletion<C1394WriteQuadletCommand>, kFailOnReset, kAnyGeneration,
                                        vars, CFUUIDGetUUIDBytes(kIOFireWireWriteCommandInterfaceID));
    });
}

C1394WriteQuadletCommand::~C1394WriteQuadletCommand() { Vars().WaitForCallback(); }

C1394WriteBlockCommand::C1394WriteBlockCommand(C1394Device* device, Callback callback, void* refcon)
    : C1394Command(device, callback, refcon) {
    // As with the block read, m_receive stands in at creation; without SetBuffer its contents
    // would be what is written.
    MakePlatformCommand([](IOFireWireLibDeviceRef d, io_object_t node, const FWAddress* at, C1394CommandVars* vars) {
        return (*d)->CreateWriteCommand(d, node, at, &vars->m_receive, sizeof vars->m_receive,
                                        &statusCompletion<C1394WriteBlockCommand>, kFailOnReset, kAnyGeneration,
                                        vars, CFUUIDGetUUIDBytes(kIOFireWireWriteCommandInterfaceID));
    });
}

C1394WriteBlockCommand::~C1394WriteBlockCommand() { Vars().WaitForCallback(); }

C1394CompareSwap32Command::C1394CompareSwap32Command(C1394Device* device, Callback callback, void* refcon)
    : C1394Command(device, callback, refcon) {
    // Created with 0 for both values; SetValues must supply the real ones before Submit, or the
    // command would compare with 0 and store 0.
    MakePlatformCommand([](IOFireWireLibDeviceRef d, io_object_t node, const FWAddress* at, C1394CommandVars* vars) {
        return (*d)->CreateCompareSwapCommand(d, node, at, 0, 0, &swap32Completion, kFailOnReset, kAnyGeneration,
                                              vars, CFUUIDGetUUIDBytes(kIOFireWireCompareSwapCommandInterfaceID));
    });
}

C1394CompareSwap32Command::~C1394CompareSwap32Command() { Vars().WaitForCallback(); }

void C1394CompareSwap32Command::SetValues(UInt32 expected, UInt32 replacement) {
    (*Vars().m_command)->SetValues(Vars().m_command, expected, replacement);
}

C1394CompareSwap64Command::C1394CompareSwap64Command(C1394Device* device, Callback callback, void* refcon)
    : C1394Command(device, callback, refcon) {
    MakePlatformCommand([](IOFireWireLibDeviceRef d, io_object_t node, const FWAddress* at, C1394CommandVars* vars) {
        return (*d)->CreateCompareSwapCommand64(d, node, at, 0, 0, &swap64Completion, kFailOnReset, kAnyGeneration,
                                                vars, CFUUIDGetUUIDBytes(kIOFireWireCompareSwapCommandInterfaceID));
    });
}

C1394CompareSwap64Command::~C1394CompareSwap64Command() { Vars().WaitForCallback(); }

// Uses the 64-bit setter to match the command made by CreateCompareSwapCommand64; both values
// change together, so a resubmitted command needs the full pair again.
void C1394CompareSwap64Command::SetValues(UInt64 expected, UInt64 replacement) {
    (*Vars().m_command)->SetValues64(Vars().m_command, expected, replacement);
}

}  // namespace tarnasync
