// CHB7Transporter: the clock settings of the HB7 and of each LQ6 chip, under the family's getter and setter
// rules, each change recorded in the init table. None of them stops a stream. An LQ6 chip index the device does
// not have gives -50.
#include <functional>

#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "HB7CachingRules.h"
#include "HB7Status.h"

using namespace hb7;

namespace {

// Gives the HB7 and the LQ6 chips one common path for reading and changing clock and audio format
// settings. An accessor supplies the chip's getter, for a change also its setter, and a lambda
// that writes the value to m_initTable; a helper template checks control, looks up the chip object
// and passes these to CachedGet or CachedSet. Control is tested first, so a transporter not under
// control answers kNotUnderControl whatever the chip index. Measurements and fixed counts go
// straight to the chip object, with no caching rule and no record.
template <class T, class Get, class Record>
OSStatus HB7Get(CHB7Transporter& t, T* value, bool cached, Get get, Record record) {
    if (!t.IsUnderControl()) return kNotUnderControl;
    CHB7* hb7 = t.GetHB7();
    // The HB7 is not chosen by an index, so its absence is reported as a state error, where the
    // LQ6 helpers report a parameter error.
    if (hb7 == nullptr) return kBadState;
    // The lambda takes its flag c from CachedGet instead of capturing the caller's, so the caching
    // rule decides how each chip read is made. std::invoke lets get be either a member function
    // pointer or a callable taking the chip by reference.
    return CachedGet(t, value, cached, [&](T* v, bool c) { return std::invoke(get, *hb7, v, c); }, record);
}

// T is deduced from value alone, and the getter, setter and record must all accept that type. The
// same setting has to be named in all three, since nothing here ties them together.
template <class T, class Get, class Set, class Record>
OSStatus HB7Set(CHB7Transporter& t, T value, bool cached, Get get, Set set, Record record) {
    if (!t.IsUnderControl()) return kNotUnderControl;
    CHB7* hb7 = t.GetHB7();
    if (hb7 == nullptr) return kBadState;
    // The read given to the setter rule asks the chip object with cached set to true, whatever the
    // caller passed. The caller's own flag travels separately, as an argument of CachedSet.
    return CachedSet(
        t, value, cached, [&](T* v) { return std::invoke(get, *hb7, v, true); },
        [&](T v) { return std::invoke(set, *hb7, v); }, record);
}

// Same path as HB7Get with the chip picked by index. The index is used only for the lookup, so a
// record lambda that needs it has to capture it itself.
template <class T, class Get, class Record>
OSStatus LQ6Get(CHB7Transporter& t, UInt32 chip, T* value, bool cached, Get get, Record record) {
    if (!t.IsUnderControl()) return kNotUnderControl;
    CLQ6* lq6 = t.GetLQ6(chip);
    // A null from the lookup is the whole index check, so it must stay ahead of the lambdas below,
    // which dereference lq6.
    if (lq6 == nullptr) return kParamError;
    return CachedGet(t, value, cached, [&](T* v, bool c) { return std::invoke(get, *lq6, v, c); }, record);
}

// The accessor passes matching get and set callables for one setting. Any further selector, such
// as a side or a fifo, must already be bound inside them, because only the chip, the value and the
// flag are passed on.
template <class T, class Get, class Set, class Record>
OSStatus LQ6Set(CHB7Transporter& t, UInt32 chip, T value, bool cached, Get get, Set set, Record record) {
    if (!t.IsUnderControl()) return kNotUnderControl;
    CLQ6* lq6 = t.GetLQ6(chip);
    if (lq6 == nullptr) return kParamError;
    // As for the HB7, the read offered to CachedSet uses cached = true, while the write passes v
    // at its full width. Narrowing, where it happens, is done in the record lambda.
    return CachedSet(
        t, value, cached, [&](T* v) { return std::invoke(get, *lq6, v, true); },
        [&](T v) { return std::invoke(set, *lq6, v); }, record);
}

// A measurement: the chip's value with the caller's `cached`, nothing recorded.
template <class Read>
OSStatus LQ6Measure(CHB7Transporter& t, UInt32 chip, Read read) {
    // Checked before the lookup, so read runs only under control and with an existing chip. The
    // caller's flag and output pointer are captured in read, which is why neither appears as a
    // parameter here.
    if (!t.IsUnderControl()) return kNotUnderControl;
    CLQ6* lq6 = t.GetLQ6(chip);
    return lq6 != nullptr ? read(*lq6) : kParamError;
}

// Keeps bits 0 to 7 for init table entries recorded as a byte: 0x35 stays 0x35, while 0x135 would
// also become 0x35. The chip object still receives the full 32-bit value.
UInt8 LowByte(UInt32 value) { return static_cast<UInt8>(value); }

}  // namespace

// --- HB7 ---

OSStatus CHB7Transporter::GetHB7DAInFormat(UInt32* format, bool cached) {
    // Reading carries a record step too: the lambda calls a setter, but on the init table and not
    // on the chip. CachedGet receives it and decides when it runs.
    return HB7Get(*this, format, cached, &CHB7::GetDAInFormat, [&](UInt32 v) { return m_initTable->SetHB7DAInFormat(LowByte(v)); });
}
OSStatus CHB7Transporter::SetHB7DAInFormat(UInt32 format, bool cached) {
    // The format goes to the HB7 as 32 bits and to the table as its low byte, the same narrowing
    // as in the getter, so both routes record a given value alike.
    return HB7Set(*this, format, cached, &CHB7::GetDAInFormat, &CHB7::SetDAInFormat,
                  [&](UInt32 v) { return m_initTable->SetHB7DAInFormat(LowByte(v)); });
}
OSStatus CHB7Transporter::GetHB7DAInBitSize(UInt32* bits, bool cached) {
    // Bit sizes are handed to the table unnarrowed, unlike the formats, which pass through
    // LowByte.
    return HB7Get(*this, bits, cached, &CHB7::GetDAInBitSize, [&](UInt32 v) { return m_initTable->SetHB7DAInBitSize(v); });
}
OSStatus CHB7Transporter::SetHB7DAInBitSize(UInt32 bits, bool cached) {
    return HB7Set(*this, bits, cached, &CHB7::GetDAInBitSize, &CHB7::SetDAInBitSize,
                  [&](UInt32 v) { return m_initTable->SetHB7DAInBitSize(v); });
}
OSStatus CHB7Transporter::GetHB7ExtClockFormat(UInt32* format, bool cached) {
    return HB7Get(*this, format, cached, &CHB7::GetExtClockFormat,
                  [&](UInt32 v) { return m_initTable->SetHB7ExtClockFormat(LowByte(v)); });
}
OSStatus CHB7Transporter::SetHB7ExtClockFormat(UInt32 format, bool cached) {
    // Format, bit size and enable of the external clock are three separate settings with separate
    // records. Changing one here does not write the others, so a caller switching the clock makes
    // three calls.
    return HB7Set(*this, format, cached, &CHB7::GetExtClockFormat, &CHB7::SetExtClockFormat,
                  [&](UInt32 v) { return m_initTable->SetHB7ExtClockFormat(LowByte(v)); });
}
OSStatus CHB7Transporter::GetHB7ExtClockBitSize(UInt32* bits, bool cached) {
    return HB7Get(*this, bits, cached, &CHB7::GetExtClockBitSize, [&](UInt32 v) { return m_initTable->SetHB7ExtClockBitSize(v); });
}
OSStatus CHB7Transporter::SetHB7ExtClockBitSize(UInt32 bits, bool cached) {
    return HB7Set(*this, bits, cached, &CHB7::GetExtClockBitSize, &CHB7::SetExtClockBitSize,
                  [&](UInt32 v) { return m_initTable->SetHB7ExtClockBitSize(v); });
}
OSStatus CHB7Transporter::GetHB7ExtClockEnable(bool* enable, bool cached) {
    return HB7Get(*this, enable, cached, &CHB7::GetExtClockEnable, [&](bool v) { return m_initTable->SetHB7ExtClockEnable(v); });
}
OSStatus CHB7Transporter::SetHB7ExtClockEnable(bool enable, bool cached) {
    return HB7Set(*this, enable, cached, &CHB7::GetExtClockEnable, &CHB7::SetExtClockEnable,
                  [&](bool v) { return m_initTable->SetHB7ExtClockEnable(v); });
}
// The HB7's value is already a UInt8, so it is recorded as it is; the LQ6 accessor of similar name
// works with a UInt32 and narrows it.
OSStatus CHB7Transporter::GetHB7AutoMute(UInt8* value, bool cached) {
    return HB7Get(*this, value, cached, &CHB7::GetAutoMute, [&](UInt8 v) { return m_initTable->SetHB7AutoMute(v); });
}
OSStatus CHB7Transporter::SetHB7AutoMute(UInt8 value, bool cached) {
    return HB7Set(*this, value, cached, &CHB7::GetAutoMute, &CHB7::SetAutoMute,
                  [&](UInt8 v) { return m_initTable->SetHB7AutoMute(v); });
}
OSStatus CHB7Transporter::GetHB7PCorrectEnable(bool* enable, bool cached) {
    return HB7Get(*this, enable, cached, &CHB7::GetPCorrectEnable, [&](bool v) { return m_initTable->SetHB7PCorrectEnable(v); });
}
OSStatus CHB7Transporter::SetHB7PCorrectEnable(bool enable, bool cached) {
    return HB7Set(*this, enable, cached, &CHB7::GetPCorrectEnable, &CHB7::SetPCorrectEnable,
                  [&](bool v) { return m_initTable->SetHB7PCorrectEnable(v); });
}
OSStatus CHB7Transporter::GetHB7RxSYTDelayOffset(SInt16* offset, bool cached) {
    // The offset stays SInt16 from the chip read to the record lambda, so a negative value such as
    // -3 reaches the table call with its sign.
    return HB7Get(*this, offset, cached, &CHB7::GetRxSYTDelayOffset,
                  [&](SInt16 v) { return m_initTable->SetHB7RxSYTDelayOffset(v); });
}
OSStatus CHB7Transporter::SetHB7RxSYTDelayOffset(SInt16 offset, bool cached) {
    return HB7Set(*this, offset, cached, &CHB7::GetRxSYTDelayOffset, &CHB7::SetRxSYTDelayOffset,
                  [&](SInt16 v) { return m_initTable->SetHB7RxSYTDelayOffset(v); });
}
// A measured value, so it avoids HB7Get: the caller's cached flag goes directly to the chip object
// and the init table is left alone. The order of checks and the error codes match the helper's.
OSStatus CHB7Transporter::GetHB7WCKIDifference(UInt16* value, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    return m_hb7 != nullptr ? m_hb7->GetWCKIDifference(value, cached) : kBadState;
}

// --- LQ6 chips ---

OSStatus CHB7Transporter::GetBitClock(UInt32 chip, bool side, bool* value, bool cached) {
    // GetBitClock needs the side as well, so a lambda binds it and leaves the value and flag shape
    // LQ6Get expects. The lambdas capture this call's parameters by reference and must not be kept
    // after it returns.
    return LQ6Get(*this, chip, value, cached, [&](CLQ6& c, bool* v, bool cc) { return c.GetBitClock(side, v, cc); },
                  [&](bool v) { return m_initTable->SetBitClock(chip, side, v); });
}
OSStatus CHB7Transporter::SetBitClock(UInt32 chip, bool side, bool value, bool cached) {
    // Read, write and record must all use the same side. Mixing them would set one side against
    // the other's current value or record it in the wrong entry.
    return LQ6Set(*this, chip, value, cached, [&](CLQ6& c, bool* v, bool cc) { return c.GetBitClock(side, v, cc); },
                  [&](CLQ6& c, bool v) { return c.SetBitClock(side, v); },
                  [&](bool v) { return m_initTable->SetBitClock(chip, side, v); });
}
OSStatus CHB7Transporter::GetSYTCopy(UInt32 chip, bool* value, bool cached) {
    // A plain member pointer is enough when the chip index is the only selector. This relies on
    // CLQ6::GetSYTCopy not being overloaded, since the template could not deduce the type of an
    // overloaded name.
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetSYTCopy, [&](bool v) { return m_initTable->SetSYTCopy(chip, v); });
}
OSStatus CHB7Transporter::SetSYTCopy(UInt32 chip, bool value, bool cached) {
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetSYTCopy, &CLQ6::SetSYTCopy,
                  [&](bool v) { return m_initTable->SetSYTCopy(chip, v); });
}
OSStatus CHB7Transporter::GetPLLMCK(UInt32 chip, UInt32* value, bool cached) {
    // The caller gets the full UInt32 through value, while the table entry for this chip is given
    // only the low byte.
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetPLLMCK, [&](UInt32 v) { return m_initTable->SetPLLMCK(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::SetPLLMCK(UInt32 chip, UInt32 value, bool cached) {
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetPLLMCK, &CLQ6::SetPLLMCK,
                  [&](UInt32 v) { return m_initTable->SetPLLMCK(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::GetPLLVCO(UInt32 chip, UInt32* value, bool cached) {
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetPLLVCO, [&](UInt32 v) { return m_initTable->SetPLLVCO(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::SetPLLVCO(UInt32 chip, UInt32 value, bool cached) {
    // The chip index is captured for the record because each LQ6 has its own table entry; the
    // helper passes the record lambda nothing but the value.
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetPLLVCO, &CLQ6::SetPLLVCO,
                  [&](UInt32 v) { return m_initTable->SetPLLVCO(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::GetAutoMute(UInt32 chip, UInt32* value, bool cached) {
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetAutoMute, [&](UInt32 v) { return m_initTable->SetAutoMute(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::SetAutoMute(UInt32 chip, UInt32 value, bool cached) {
    // Unlike SetHB7AutoMute this takes 32 bits, so a value above 255 would differ between the chip
    // call and the record: 0x101 is sent whole but recorded as 0x01.
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetAutoMute, &CLQ6::SetAutoMute,
                  [&](UInt32 v) { return m_initTable->SetAutoMute(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::GetAutoChannelReset(UInt32 chip, bool* value, bool cached) {
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetAutoChannelReset,
                  [&](bool v) { return m_initTable->SetAutoChannelReset(chip, v); });
}
OSStatus CHB7Transporter::SetAutoChannelReset(UInt32 chip, bool value, bool cached) {
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetAutoChannelReset, &CLQ6::SetAutoChannelReset,
                  [&](bool v) { return m_initTable->SetAutoChannelReset(chip, v); });
}
OSStatus CHB7Transporter::GetWCKIPhase(UInt32 chip, UInt32* value, bool cached) {
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetWCKIPhase, [&](UInt32 v) { return m_initTable->SetWCKIPhase(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::SetWCKIPhase(UInt32 chip, UInt32 value, bool cached) {
    // The input and output word clock phases are independent settings, each with its own record,
    // and setting one leaves the other untouched here.
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetWCKIPhase, &CLQ6::SetWCKIPhase,
                  [&](UInt32 v) { return m_initTable->SetWCKIPhase(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::GetWCKOPhase(UInt32 chip, UInt32* value, bool cached) {
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetWCKOPhase, [&](UInt32 v) { return m_initTable->SetWCKOPhase(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::SetWCKOPhase(UInt32 chip, UInt32 value, bool cached) {
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetWCKOPhase, &CLQ6::SetWCKOPhase,
                  [&](UInt32 v) { return m_initTable->SetWCKOPhase(chip, LowByte(v)); });
}
OSStatus CHB7Transporter::GetEWCKIEnable(UInt32 chip, bool* value, bool cached) {
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetEWCKIEnable, [&](bool v) { return m_initTable->SetEWCKIEnable(chip, v); });
}
OSStatus CHB7Transporter::SetEWCKIEnable(UInt32 chip, bool value, bool cached) {
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetEWCKIEnable, &CLQ6::SetEWCKIEnable,
                  [&](bool v) { return m_initTable->SetEWCKIEnable(chip, v); });
}
OSStatus CHB7Transporter::GetEWCKINormalize(UInt32 chip, SInt8* value, bool cached) {
    // T is SInt8 here, so the range is -128 to 127 and the value is recorded without LowByte,
    // whose unsigned result would turn -1 into 255.
    return LQ6Get(*this, chip, value, cached, &CLQ6::GetEWCKINormalize,
                  [&](SInt8 v) { return m_initTable->SetEWCKINormalize(chip, v); });
}
OSStatus CHB7Transporter::SetEWCKINormalize(UInt32 chip, SInt8 value, bool cached) {
    return LQ6Set(*this, chip, value, cached, &CLQ6::GetEWCKINormalize, &CLQ6::SetEWCKINormalize,
                  [&](SInt8 v) { return m_initTable->SetEWCKINormalize(chip, v); });
}
OSStatus CHB7Transporter::GetRxSYTDelayOffset(UInt32 chip, SInt16* offset, bool cached) {
    return LQ6Get(*this, chip, offset, cached, &CLQ6::GetRxSYTDelayOffset,
                  [&](SInt16 v) { return m_initTable->SetRxSYTDelayOffset(chip, v); });
}
OSStatus CHB7Transporter::SetRxSYTDelayOffset(UInt32 chip, SInt16 offset, bool cached) {
    // This offset belongs to one LQ6 chip and has its own entry, apart from the HB7's offset and
    // from the per-fifo receive delay offsets below.
    return LQ6Set(*this, chip, offset, cached, &CLQ6::GetRxSYTDelayOffset, &CLQ6::SetRxSYTDelayOffset,
                  [&](SInt16 v) { return m_initTable->SetRxSYTDelayOffset(chip, v); });
}
OSStatus CHB7Transporter::GetReceiveDelayOffset(UInt32 chip, UInt32 fifo, SInt16* offset, bool cached) {
    // Only the chip index is checked in this layer. The fifo number goes unchanged to the chip
    // object and, when the record runs, to the init table, so both must number the fifos alike.
    return LQ6Get(*this, chip, offset, cached,
                  [&](CLQ6& c, SInt16* v, bool cc) { return c.GetReceiveDelayOffset(fifo, v, cc); },
                  [&](SInt16 v) { return m_initTable->SetReceiveDelayOffset(chip, fifo, v); });
}
OSStatus CHB7Transporter::SetReceiveDelayOffset(UInt32 chip, UInt32 fifo, SInt16 offset, bool cached) {
    return LQ6Set(*this, chip, offset, cached,
                  [&](CLQ6& c, SInt16* v, bool cc) { return c.GetReceiveDelayOffset(fifo, v, cc); },
                  [&](CLQ6& c, SInt16 v) { return c.SetReceiveDelayOffset(fifo, v); },
                  [&](SInt16 v) { return m_initTable->SetReceiveDelayOffset(chip, fifo, v); });
}
OSStatus CHB7Transporter::GetDAFormatLSBFirst(UInt32 chip, bool side, UInt32 n, bool* value, bool cached) {
    // A digital audio format is addressed by chip, side and n together. The helper consumes the
    // chip, the lambda binds side and n, and the record repeats all three so the entry matches the
    // register that was read.
    return LQ6Get(*this, chip, value, cached,
                  [&](CLQ6& c, bool* v, bool cc) { return c.GetDAFormatLSBFirst(side, n, v, cc); },
                  [&](bool v) { return m_initTable->SetDAFormatLSBFirst(chip, side, n, v); });
}
OSStatus CHB7Transporter::SetDAFormatLSBFirst(UInt32 chip, bool side, UInt32 n, bool value, bool cached) {
    return LQ6Set(*this, chip, value, cached,
                  [&](CLQ6& c, bool* v, bool cc) { return c.GetDAFormatLSBFirst(side, n, v, cc); },
                  [&](CLQ6& c, bool v) { return c.SetDAFormatLSBFirst(side, n, v); },
                  [&](bool v) { return m_initTable->SetDAFormatLSBFirst(chip, side, n, v); });
}
OSStatus CHB7Transporter::GetDAFormat4SeqPerLine(UInt32 chip, bool side, UInt32 n, bool* value, bool cached) {
    return LQ6Get(*this, chip, value, cached,
                  [&](CLQ6& c, bool* v, bool cc) { return c.GetDAFormat4SeqPerLine(side, n, v, cc); },
                  [&](bool v) { return m_initTable->SetDAFormat4SeqPerLine(chip, side, n, v); });
}
OSStatus CHB7Transporter::SetDAFormat4SeqPerLine(UInt32 chip, bool side, UInt32 n, bool value, bool cached) {
    // Getter, setter and record form a set that changes together: adding a selector to one means
    // adding it to the other two and to the matching getter accessor.
    return LQ6Set(*this, chip, value, cached,
                  [&](CLQ6& c, bool* v, bool cc) { return c.GetDAFormat4SeqPerLine(side, n, v, cc); },
                  [&](CLQ6& c, bool v) { return c.SetDAFormat4SeqPerLine(side, n, v); },
                  [&](bool v) { return m_initTable->SetDAFormat4SeqPerLine(chip, side, n, v); });
}
OSStatus CHB7Transporter::GetDAFormatBitSize(UInt32 chip, bool side, UInt32 n, UInt32* bits, bool cached) {
    return LQ6Get(*this, chip, bits, cached,
                  [&](CLQ6& c, UInt32* v, bool cc) { return c.GetDAFormatBitSize(side, n, v, cc); },
                  [&](UInt32 v) { return m_initTable->SetDAFormatBitSize(chip, side, n, v); });
}
OSStatus CHB7Transporter::SetDAFormatBitSize(UInt32 chip, bool side, UInt32 n, UInt32 bits, bool cached) {
    // The size is a UInt32 throughout and is recorded without narrowing, in the same way as the
    // HB7 bit sizes.
    return LQ6Set(*this, chip, bits, cached,
                  [&](CLQ6& c, UInt32* v, bool cc) { return c.GetDAFormatBitSize(side, n, v, cc); },
                  [&](CLQ6& c, UInt32 v) { return c.SetDAFormatBitSize(side, n, v); },
                  [&](UInt32 v) { return m_initTable->SetDAFormatBitSize(chip, side, n, v); });
}

// --- LQ6 measurements and fixed counts ---

OSStatus CHB7Transporter::GetWCKIDifference(UInt32 chip, UInt16* value, bool cached) {
    // The chip object writes straight to the caller's pointer, and its status is returned
    // unchanged. On a control or index error the lambda never runs, so the output keeps its
    // earlier content.
    return LQ6Measure(*this, chip, [&](CLQ6& c) { return c.GetWCKIDifference(value, cached); });
}
OSStatus CHB7Transporter::GetEWCKIDifference(UInt32 chip, UInt16* value, bool cached) {
    return LQ6Measure(*this, chip, [&](CLQ6& c) { return c.GetEWCKIDifference(value, cached); });
}
OSStatus CHB7Transporter::GetEWCKODifference(UInt32 chip, UInt16* value, bool cached) {
    return LQ6Measure(*this, chip, [&](CLQ6& c) { return c.GetEWCKODifference(value, cached); });
}
OSStatus CHB7Transporter::GetEWCKIPhaseDifference(UInt32 chip, UInt16* value, bool cached) {
    return LQ6Measure(*this, chip, [&](CLQ6& c) { return c.GetEWCKIPhaseDifference(value, cached); });
}
// The count is fixed for a chip and side, so there is no cached parameter. LQ6Measure is reused
// for its control and index checks.
OSStatus CHB7Transporter::GetNumDigitalAudio(UInt32 chip, bool side, UInt32* count) {
    return LQ6Measure(*this, chip, [&](CLQ6& c) { return c.GetNumDigitalAudio(side, count); });
}
// Gives the number of fifos on one chip, which a caller can use to bound the fifo argument of the
// receive delay accessors. Count is left unwritten when the control or index check fails.
OSStatus CHB7Transporter::GetNumRxSYTFifo(UInt32 chip, UInt32* count) {
    return LQ6Measure(*this, chip, [&](CLQ6& c) { return c.GetNumRxSYTFifo(count); });
}
