// CHB7Transporter: the addresses of the device's registers, from the four spaces of its address map.
#include "CHB7Transporter.h"

using namespace hb7;

// Turns register names into full 64-bit addresses by adding a fixed offset to the base of one of
// four spaces: boot parameters, core, TARN and app. Each base is asked for again on every call, so
// a result reflects the base at that moment. These bodies only do arithmetic: they check nothing
// and report no error, so a usable base is the caller's concern.
UInt64 CHB7Transporter::GetAddressBootParamTransporterMode() const { return GetAddressBootParamSpace() + kBootTransporterMode; }
UInt64 CHB7Transporter::GetAddressBootParamInitTableValidityFlag() const {
    return GetAddressBootParamSpace() + kBootInitTableValidity;
}
UInt64 CHB7Transporter::GetAddressBootParamHALDependentArea() const {
    return GetAddressBootParamSpace() + kBootHALDependentArea;
}
UInt64 CHB7Transporter::GetAddressBootParamInitTable() const { return GetAddressBootParamSpace() + kBootInitTable; }

UInt64 CHB7Transporter::GetAddressCoreInternalSRAM() const { return GetAddressCoreSpace() + kCoreInternalSRAM; }
UInt64 CHB7Transporter::GetAddressCoreCPURegisters() const { return GetAddressCoreSpace() + kCoreCPURegisters; }
UInt64 CHB7Transporter::GetAddressCoreHB7() const { return GetAddressCoreSpace() + kCoreHB7; }
UInt64 CHB7Transporter::GetAddressCoreInternalFlash() const { return GetAddressCoreSpace() + kCoreInternalFlash; }
// The chips' register blocks repeat at a constant stride: n = 0 gives the first block and n = 2
// the one two strides later. Widening n first makes the multiplication at least 64 bits wide. The
// index is not compared with the number of chips here.
UInt64 CHB7Transporter::GetAddressCoreLQ6(UInt32 n) const {
    return GetAddressCoreSpace() + kCoreLQ6 + UInt64{n} * kCoreLQ6Stride;
}
UInt64 CHB7Transporter::GetAddressCorePortLED() const { return GetAddressCoreSpace() + kCorePortLED; }
UInt64 CHB7Transporter::GetAddressCoreOutputPort() const { return GetAddressCoreSpace() + kCoreOutputPort; }
UInt64 CHB7Transporter::GetAddressCoreInputPort() const { return GetAddressCoreSpace() + kCoreInputPort; }
UInt64 CHB7Transporter::GetAddressCoreLQ6Common() const { return GetAddressCoreSpace() + kCoreLQ6Common; }
UInt64 CHB7Transporter::GetAddressCoreDPRAM() const { return GetAddressCoreSpace() + kCoreDPRAM; }
UInt64 CHB7Transporter::GetAddressCoreLink() const { return GetAddressCoreSpace() + kCoreLink; }
UInt64 CHB7Transporter::GetAddressCoreExternalFlash() const { return GetAddressCoreSpace() + kCoreExternalFlash; }
UInt64 CHB7Transporter::GetAddressCoreExternalSRAM() const { return GetAddressCoreSpace() + kCoreExternalSRAM; }

UInt64 CHB7Transporter::GetAddressTARNTransporterMode() const { return GetAddressTARNSpace() + kTarnTransporterMode; }
UInt64 CHB7Transporter::GetAddressTARNPostedWritePartitionOffset() const {
    return GetAddressTARNSpace() + kTarnPostedWritePartitionOffset;
}
UInt64 CHB7Transporter::GetAddressTARNTxControlRegister() const { return GetAddressTARNSpace() + kTarnTxControl; }

// The offset here is a member instead of a constant, so an address obtained before
// m_postedWriteOffset changes has to be fetched again.
UInt64 CHB7Transporter::GetAddressAppSpacePostedWrite() const { return GetAddressAppSpace() + m_postedWriteOffset; }
