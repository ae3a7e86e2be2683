// The command family: each class makes its IOFireWireLib command on the device's open interface and has its own
// completion. Quadlet commands are 4-byte block transfers.
#include "C1394Command.h"

#include "BusyRetry.h"
#include "C1394CommandVars.h"
#include "C1394Device.h"
#include "ByteOrder.h"
#include "C1394DeviceVars.h"
#include "FireWireAddress.h"
#include "FireWireIdentifiers.h"
#include "IEEE1394Handles.h"
#include "IOFireWireLib.h"
#include "TarnTrace.h"

namespace {

// Until the caller sets its address, a command points at the ROM's first root-directory quadlet of its node.
constexpr UInt64 kInitialTarget = 0x0000'FFFF'F000'040Cull;

IOFireWireDeviceInterface_t** deviceInterfaceOf(void* pointer) {
    return static_cast<IOFireWireDeviceInterface_t**>(pointer);
}

// The state of a completion whose owner is a command of class Command, else null.
template <class Command>
C1394CommandVars* ownStateOf(void* state) {
    // The check reads the owner's dynamic type, which is the command's own class only until that
    // class's destructor body ends. The wait therefore has to sit in each derived destructor: from
    // ~C1394Command the cast would give null, a completion delivered during the wait would be
    // dropped and pending would stay set.
    auto* vars = static_cast<C1394CommandVars*>(state);
    if (vars == nullptr || dynamic_cast<Command*>(vars->owner) == nullptr) return nullptr;
    return vars;
}

// The waits of a destructor: the pending transaction is withdrawn or waited for.
void waitForCompletion(C1394CommandVars* vars, const char* className) {
    if (vars == nullptr) return;
    // The status is only traced, because a destructor has no way to report it. Destruction goes on
    // after a failed wait, and ~C1394Command then deletes the state.
    const OSStatus status = fw1394::RetryWhileBusy([vars] { return vars->WaitForCallback(); });
    if (status != noErr)
        TarnTrace("%s: pending transaction did not complete, status 0x%08X\n", className,
                  static_cast<unsigned>(status));
}

}  // namespace

// --- C1394Command.

C1394Command::C1394Command(C1394Device* device, C1394CommandCallback callback, void* parameter)
    : m_device(device), m_callback(callback), m_parameter(parameter),
      m_vars(new C1394CommandVars(this, callback, parameter)) {}

// Runs after the derived destructor has waited. The state is owned here, and deleting it also
// releases the IOFireWireLib command.
C1394Command::~C1394Command() { delete m_vars; }

C1394Device* C1394Command::GetDevicePtr() const { return m_device; }

void* C1394Command::GetParameter() const { return m_parameter; }

// Submit sets the count to 0 and the generic completion stores the real one, so a value read in
// between is 0.
UInt32 C1394Command::GetTransferredBytes() const { return m_vars->transferred; }

// Null for a missing or closed device. The constructors then create no IOFireWireLib command, and
// since they are the only place that does, opening the device later does not make such an object
// usable: Submit keeps returning notOpenErr.
void* C1394Command::OpenDeviceInterfaceOf(C1394Device* device) {
    if (device == nullptr || !device->isOpen()) return nullptr;
    return device->shared()->deviceInterface();
}

// Without an IOFireWireLib command the setters do nothing and report nothing; the caller learns of
// it from Submit.
void C1394Command::SetAddress(UInt64 address) {
    if (m_vars->command == nullptr) return;
    const FWAddress target = fw1394::RelativeFWAddress(address);
    (*m_vars->command)->SetTarget(m_vars->command, &target);
}

// Replaces the four-byte buffer the command was created with. Only the pointer is handed over
// here, so the memory must stay valid until the transaction has completed.
void C1394Command::SetBuffer(UInt32 size, UInt8* buffer) {
    if (m_vars->command == nullptr) return;
    (*m_vars->command)->SetBuffer(m_vars->command, size, buffer);
}

// The word has two meanings. For a quadlet write it is the value to send; for a quadlet read or a
// compare-swap it is the address where the completion stores the result, with 0 meaning that no
// result is wanted.
void C1394Command::SetData(std::uintptr_t word) { m_vars->setData(word); }

OSStatus C1394Command::Submit() const {
    if (m_vars->command == nullptr) return notOpenErr;
    // Set before the submission, so that a completion arriving early clears the flag last. Set
    // afterwards, it could mark a finished transaction as pending and make the destructor wait for
    // nothing.
    m_vars->pending = 1;
    m_vars->transferred = 0;
    const IOReturn status = (*m_vars->command)->Submit(m_vars->command);
    // A command that did not start will not complete.
    if (status != kIOReturnSuccess) m_vars->pending = 0;
    return status;
}

// --- Creation of the IOFireWireLib commands.

namespace {

// The arguments that all six creation calls share. The target is held by value, so its address
// stays good for the length of the call.
struct Creation {
    IOFireWireDeviceInterface_t** device;
    io_object_t node;
    FWAddress target;
};

Creation creationFor(C1394Device* device, void* interface) {
    return Creation{deviceInterfaceOf(interface),
                    device != nullptr ? fw1394::IOObjectOf(device->GetDeviceOID()) : IO_OBJECT_NULL,
                    fw1394::RelativeFWAddress(kInitialTarget)};
}

}  // namespace

// The make expression is expanded inside the constructor, where it can use c and m_vars; it is
// evaluated only when the device is open, and otherwise the command pointer stays null. The
// matching destructor waits while the object still has its own class.
#define TARN_DEFINE_1394_COMMAND(Name, make)                                                            \
    Name::Name(C1394Device* device, C1394CommandCallback callback, void* parameter)                    \
        : C1394Command(device, callback, parameter) {                                                  \
        if (void* interface = OpenDeviceInterfaceOf(device)) {                                         \
            const Creation c = creationFor(device, interface);                                         \
            m_vars->command = make;                                                                    \
        }                                                                                              \
    }                                                                                                  \
    Name::~Name() { waitForCompletion(m_vars, #Name); }

// Each command gets m_vars as refcon, which its completion receives as state. FALSE and 0 are the
// fail-on-reset flag and the generation, so no command is bound to one bus generation. The buffers
// and the zero compare values are starting values: SetBuffer, SetData and SetValues supply the
// real ones before Submit. The quadlet write points at dataQuadlet, which SetData fills.
TARN_DEFINE_1394_COMMAND(C1394ReadQuadletCommand,
                         (*c.device)->CreateReadCommand(c.device, c.node, &c.target, m_vars->quadletBuffer, 4,
                                                        &C1394ReadQuadletCommand_Callback, FALSE, 0, m_vars,
                                                        fw1394::kReadBlockCommandIID))
TARN_DEFINE_1394_COMMAND(C1394ReadBlockCommand,
                         (*c.device)->CreateReadCommand(c.device, c.node, &c.target, m_vars->quadletBuffer, 4,
                                                        &C1394ReadBlockCommand_Callback, FALSE, 0, m_vars,
                                                        fw1394::kReadBlockCommandIID))
TARN_DEFINE_1394_COMMAND(C1394WriteQuadletCommand,
                         (*c.device)->CreateWriteCommand(c.device, c.node, &c.target, m_vars->dataQuadlet, 4,
                                                         &C1394WriteQuadletCommand_Callback, FALSE, 0, m_vars,
                                                         fw1394::kWriteBlockCommandIID))
TARN_DEFINE_1394_COMMAND(C1394WriteBlockCommand,
                         (*c.device)->CreateWriteCommand(c.device, c.node, &c.target, m_vars->quadletBuffer, 4,
                                                         &C1394WriteBlockCommand_Callback, FALSE, 0, m_vars,
                                                         fw1394::kWriteBlockCommandIID))
TARN_DEFINE_1394_COMMAND(C1394CompareSwap32Command,
                         (*c.device)->CreateCompareSwapCommand(c.device, c.node, &c.target, 0, 0,
                                                               &C1394CompareSwap32Command_Callback, FALSE, 0,
                                                               m_vars, fw1394::kCompareSwapCommandIID))
TARN_DEFINE_1394_COMMAND(C1394CompareSwap64Command,
                         (*c.device)->CreateCompareSwapCommand64(c.device, c.node, &c.target, 0, 0,
                                                                 &C1394CompareSwap64Command_Callback, FALSE, 0,
                                                                 m_vars, fw1394::kCompareSwapCommandIID))

#undef TARN_DEFINE_1394_COMMAND

void C1394CompareSwap32Command::SetValues(UInt32 expected, UInt32 newValue) {
    // Belongs before Submit; until it is called the command compares with 0 and swaps in 0.
    if (m_vars->command != nullptr) (*m_vars->command)->SetValues(m_vars->command, expected, newValue);
}

void C1394CompareSwap64Command::SetValues(UInt64 expected, UInt64 newValue) {
    if (m_vars->command != nullptr) (*m_vars->command)->SetValues64(m_vars->command, expected, newValue);
}

// --- Completions.

void C1394ReadQuadletCommand_Callback(void* state, IOReturn status) {
    // The value is stored before the generic completion runs, so the caller's callback already
    // finds it. With bus bytes 01 02 03 04 it reads 0x01020304. After a failed read the caller's
    // variable is left untouched.
    C1394CommandVars* vars = ownStateOf<C1394ReadQuadletCommand>(state);
    if (vars == nullptr) return;
    // The transfer buffer holds the bus bytes; the caller gets the quadlet's value, as from a synchronous read.
    if (vars->data != 0 && status == kIOReturnSuccess)
        *reinterpret_cast<UInt32*>(vars->data) = QuadletFromBusBytes(vars->quadletBuffer);
    C1394CommandVars::Callback(vars, status);
}

void C1394ReadBlockCommand_Callback(void* state, IOReturn status) {
    // There is nothing to convert: the bytes went directly into the buffer given to SetBuffer, in
    // bus order.
    if (C1394CommandVars* vars = ownStateOf<C1394ReadBlockCommand>(state)) C1394CommandVars::Callback(vars, status);
}

void C1394WriteQuadletCommand_Callback(void* state, IOReturn status) {
    if (C1394CommandVars* vars = ownStateOf<C1394WriteQuadletCommand>(state)) C1394CommandVars::Callback(vars, status);
}

void C1394WriteBlockCommand_Callback(void* state, IOReturn status) {
    if (C1394CommandVars* vars = ownStateOf<C1394WriteBlockCommand>(state)) C1394CommandVars::Callback(vars, status);
}

void C1394CompareSwap32Command_Callback(void* state, IOReturn status) {
    C1394CommandVars* vars = ownStateOf<C1394CompareSwap32Command>(state);
    if (vars == nullptr) return;
    // A compare that did not match is still a finished transaction, so it counts as success and
    // the old value tells the outcome. With expected 5, new value 9 and 7 in the node, the
    // callback gets status 0 and the old value 7; since 7 is not 5, nothing was swapped.
    if (status == kIOReturnCannotLock) status = kIOReturnSuccess;
    // Locked fetches the old value the node returned. Its own status replaces the transaction's,
    // so a failure here reaches the callback.
    if (vars->data != 0 && status == kIOReturnSuccess)
        status = (*vars->command)->Locked(vars->command, reinterpret_cast<UInt32*>(vars->data));
    C1394CommandVars::Callback(vars, status);
}

void C1394CompareSwap64Command_Callback(void* state, IOReturn status) {
    C1394CommandVars* vars = ownStateOf<C1394CompareSwap64Command>(state);
    if (vars == nullptr) return;
    // As in the 32-bit completion, a mismatch becomes success; the result address must have room
    // for eight bytes here.
    if (status == kIOReturnCannotLock) status = kIOReturnSuccess;
    if (vars->data != 0 && status == kIOReturnSuccess)
        status = (*vars->command)->Locked64(vars->command, reinterpret_cast<UInt64*>(vars->data));
    C1394CommandVars::Callback(vars, status);
}
