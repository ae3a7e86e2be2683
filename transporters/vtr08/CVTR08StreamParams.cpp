// CVTR08Transporter: the stream parameters, each through one of three patterns that keep the device, the
// parameter generation and the init-table image in step:
//   get      an uncached read that finds a changed value records it (generation, init table, image);
//   set      a cached set of the value already held writes nothing; a write is recorded;
//   restart  as set, with the direction stopped around the write and started again when it was running.
#include "CLQ5.h"
#include "CVTR08InitTable.h"
#include "CVTR08Transporter.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

// Reads and writes the stream and LQ5 settings of the transporter. Most accessors first check the
// stream number or that the device is ready, then pass small lambdas for reading, writing and
// recording to VTR08Patterns, which decides whether the device is touched and in which order the
// bookkeeping follows. The overloads without a caching flag supply the member default for reads or
// for writes. Changes that alter an output's packets also renew its bandwidth request. The
// output's data-block limit and overhead are kept in members and not read from the LQ5.
constexpr UInt32 kAudio = 0;
// Serves as the extra step for the overloads whose parameters have none.
constexpr OSStatus none() { return noErr; }

}  // namespace

// Holds the order of steps in one place, so that an accessor only says how to read, write and
// record its value. Each step runs only if the one before it succeeded, and InitTableUpdate comes
// last so that the image is updated after the init-table entry has been set.
struct VTR08Patterns {
    // read(value, cached) reads; record(value) is the init-table setter; after(value) the extra step of a change.
    template <class T, class Read, class Record, class After>
    static OSStatus get(CVTR08Transporter& t, T* value, bool cached, Read read, Record record, After after) {
        if (value == nullptr) return paramErr;
        T old{};
        // The cached value has to be fetched before the uncached read, or there would be nothing
        // to compare with. If the cache says 48000 and the device now answers 44100, the change is
        // recorded as if it had been set here. A failure of this first read ends the call.
        if (!cached) {
            if (OSStatus status = read(&old, true); status != noErr) return status;
        }
        if (OSStatus status = read(value, cached); status != noErr) return status;
        // A cached read has no older value to compare with, so it ends here and never records
        // anything.
        if (cached || *value == old) return noErr;
        t.UpdateParameterGeneration();
        OSStatus status = record(*value);
        // The extra step sees the new value after the init table has taken it and before the image
        // is updated. If it fails, the image update is left out and the caller gets the error,
        // although *value already holds what was read.
        if (status == noErr) status = after(*value);
        if (status == noErr) status = t.InitTableUpdate();
        return status;
    }
    template <class T, class Read, class Record>
    static OSStatus get(CVTR08Transporter& t, T* value, bool cached, Read read, Record record) {
        return get(t, value, cached, read, record, [](T) { return none(); });
    }

    template <class T, class Read, class Write, class Record, class After>
    static OSStatus set(CVTR08Transporter& t, T value, bool cached, Read read, Write write, Record record, After after) {
        // The read lambda takes no caching flag here, so each caller must build it as the read to
        // compare against. A failed read is not an error: it only means that the value is written.
        // Without the cached flag the write takes place even when nothing changes.
        if (cached) {
            T current{};
            if (read(&current) == noErr && current == value) return noErr;
        }
        // A refused write returns before the generation or the init table is touched, so they go
        // on describing the value held before.
        if (OSStatus status = write(value); status != noErr) return status;
        t.UpdateParameterGeneration();
        OSStatus status = record(value);
        // Unlike in get, the extra step takes no argument; callers capture what they need, such as
        // the stream number.
        if (status == noErr) status = after();
        if (status == noErr) status = t.InitTableUpdate();
        return status;
    }
    template <class T, class Read, class Write, class Record>
    static OSStatus set(CVTR08Transporter& t, T value, bool cached, Read read, Write write, Record record) {
        return set(t, value, cached, read, write, record, [] { return none(); });
    }

    // As set, with the write done while the direction is stopped.
    template <class T, class Read, class Write, class Record, class After>
    static OSStatus restart(CVTR08Transporter& t, bool input, T value, bool cached, Read read, Write write,
                            Record record, After after) {
        // Stopping is wrapped into the write and not done before calling set, so a cached set of
        // the value already held returns without interrupting the stream.
        auto stopped = [&t, input, &write](T v) {
            // Sampled before Stop, so that the decision to start again rests on the state before
            // the interruption.
            const bool wasRunning = input ? t.m_inputRunning : t.m_outputRunning;
            t.Stop(input);
            OSStatus status = write(v);
            // A direction that was idle stays idle, and one that was running is started again only
            // after a successful write.
            if (status == noErr && wasRunning) status = t.Start(input);
            return status;
        };
        // Recording and the extra step therefore run after the direction has been started again.
        return set(t, value, cached, read, stopped, record, after);
    }
    template <class T, class Read, class Write, class Record>
    static OSStatus restart(CVTR08Transporter& t, bool input, T value, bool cached, Read read, Write write,
                            Record record) {
        return restart(t, input, value, cached, read, write, record, [] { return none(); });
    }
};

using P = VTR08Patterns;

// --- The SYT synchronisation channel ---

OSStatus CVTR08Transporter::GetSYTSynchChannel(UInt32* channel) { return GetSYTSynchChannel(channel, m_cachingModeForGet); }

OSStatus CVTR08Transporter::GetSYTSynchChannel(UInt32* channel, bool cached) {
    // There is no stream number to check here, so readiness is tested directly.
    if (!Ready()) return kTarnDeviceNotOurs;
    return P::get(
        *this, channel, cached,
        [this](UInt32* v, bool c) {
            // The channel counts only while SYT copy is on; otherwise kNoIsochChannel is reported
            // whatever the LQ5 returned. The phase calculations depend on this to tell whether the
            // device follows a SYT channel. Both reads use the same caching flag, so the old and
            // new values compared by the pattern are formed alike.
            bool sytCopy = false;
            OSStatus status = GetLQ5SYTCopy(&sytCopy, c);
            if (status == noErr) status = m_pLQ5->GetSYTSynchChannel(v, c);
            if (status == noErr && !sytCopy) *v = VelmorTarn::kNoIsochChannel;
            return status;
        },
        [this](UInt32 v) { return m_pInitTable->SetSYTSynchChannel(v); });
}

// --- Output stream parameters ---

OSStatus CVTR08Transporter::GetOutputSpeed(UInt32 n, UInt32* speed) { return GetOutputSpeed(n, speed, m_cachingModeForGet); }
OSStatus CVTR08Transporter::SetOutputSpeed(UInt32 n, UInt32 speed) { return SetOutputSpeed(n, speed, m_cachingModeForSet); }

// The LQ5 accessor takes no stream number; n serves the check, the init-table entry and the
// bandwidth request. A speed found changed renews that request, just as one set through
// SetOutputSpeed does.
OSStatus CVTR08Transporter::GetOutputSpeed(UInt32 n, UInt32* speed, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    return P::get(
        *this, speed, cached, [this](UInt32* v, bool c) { return m_pLQ5->GetOutputSpeed(v, c); },
        [this, n](UInt32 v) { return m_pInitTable->SetOutputSpeed(n, v); },
        [this, n](UInt32) { return UpdateTARNBandwidthRequest(n); });
}

// Uses set and not restart, so the speed is written without stopping the output.
OSStatus CVTR08Transporter::SetOutputSpeed(UInt32 n, UInt32 speed, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    return P::set(
        *this, speed, cached, [this](UInt32* v) { return m_pLQ5->GetOutputSpeed(v, true); },
        [this](UInt32 v) { return m_pLQ5->SetOutputSpeed(v); },
        [this, n](UInt32 v) { return m_pInitTable->SetOutputSpeed(n, v); },
        [this, n] { return UpdateTARNBandwidthRequest(n); });
}

OSStatus CVTR08Transporter::GetOutputMaxDataBlocks(UInt32 n, UInt32* blocks) {
    return GetOutputMaxDataBlocks(n, blocks, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetOutputMaxDataBlocks(UInt32 n, UInt32 blocks) {
    return SetOutputMaxDataBlocks(n, blocks, m_cachingModeForSet);
}

// The value lives in a member, so the caching flag makes no difference and there is no device
// change to detect.
OSStatus CVTR08Transporter::GetOutputMaxDataBlocks(UInt32 n, UInt32* blocks, bool) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    if (blocks == nullptr) return paramErr;
    *blocks = m_outputMaxDataBlocks;
    return noErr;
}

OSStatus CVTR08Transporter::SetOutputMaxDataBlocks(UInt32 n, UInt32 blocks, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    // A cached set of the held value returns before the range test. An uncached one is still
    // tested against the current rate before the second comparison ends it.
    if (cached && blocks == m_outputMaxDataBlocks) return noErr;
    UInt32 rate = 0;
    // Both limits depend on the rate. The read must be the cached one: the extra step of GetSFC
    // calls this method, and an uncached read here could enter that step again. For the lower
    // limit, adding 7999 rounds up to whole blocks per cycle: 44100 Hz gives 52099 / 8000 = 6.
    if (OSStatus status = GetSFC(false, n, &rate, true); status != noErr) return status;
    // A packet carries at least the data blocks of one cycle and at most one SYT interval.
    if (blocks < (rate + 7999) / 8000 || blocks > SFCToSYTInterval(rate)) return paramErr;
    if (blocks == m_outputMaxDataBlocks) return noErr;
    // This limit has no init-table entry, so a change is followed only by the new generation and
    // the bandwidth request.
    m_outputMaxDataBlocks = blocks;
    UpdateParameterGeneration();
    return UpdateTARNBandwidthRequest(n);
}

OSStatus CVTR08Transporter::GetOutputOverhead(UInt32 n, UInt32* overhead) {
    return GetOutputOverhead(n, overhead, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetOutputOverhead(UInt32 n, UInt32 overhead) {
    return SetOutputOverhead(n, overhead, m_cachingModeForSet);
}

// Held in a member like the data-block limit, so the caching flag is again without effect.
OSStatus CVTR08Transporter::GetOutputOverhead(UInt32 n, UInt32* overhead, bool) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    if (overhead == nullptr) return paramErr;
    *overhead = m_outputOverhead;
    return noErr;
}

OSStatus CVTR08Transporter::SetOutputOverhead(UInt32 n, UInt32 overhead, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    if (cached && overhead == m_outputOverhead) return noErr;
    // IEEE 1394 bandwidth units of overhead: at least a minimal packet's, at most what a cycle's gap allows.
    const auto value = static_cast<SInt32>(overhead);
    // Both ends are allowed. An argument of 2^31 or more turns negative as a signed value and
    // fails the lower limit.
    if (value < 32 || value > 512) return paramErr;
    if (overhead == m_outputOverhead) return noErr;
    // As with the data blocks, nothing goes into the init table; the overhead matters to the
    // bandwidth request.
    m_outputOverhead = overhead;
    UpdateParameterGeneration();
    return UpdateTARNBandwidthRequest(n);
}

OSStatus CVTR08Transporter::GetOutputTransferDelay(UInt32 n, UInt32* delay) {
    return GetOutputTransferDelay(n, delay, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetOutputTransferDelay(UInt32 n, UInt32 delay) {
    return SetOutputTransferDelay(n, delay, m_cachingModeForSet);
}

// The LQ5 deals in cycle times while callers and the init table use cycle offsets. Converting
// inside the read lambda means that the comparison for a change and the recording both work in
// offsets.
OSStatus CVTR08Transporter::GetOutputTransferDelay(UInt32 n, UInt32* delay, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    return P::get(
        *this, delay, cached,
        [this](UInt32* v, bool c) {
            UInt16 cycleTime = 0;
            OSStatus status = m_pLQ5->GetTransferDelay(&cycleTime, c);
            // Converted only after a successful read; on an error *v keeps its earlier content.
            if (status == noErr) *v = CycleTimeToCycleOffset(cycleTime);
            return status;
        },
        [this, n](UInt32 v) { return m_pInitTable->SetOutputTransferDelay(n, v); });
}

// The comparison goes through the getter above, so it is made in cycle offsets like the argument.
// Only the write to the LQ5 converts back to a cycle time, and the init table receives the offset
// as given.
OSStatus CVTR08Transporter::SetOutputTransferDelay(UInt32 n, UInt32 delay, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    return P::set(
        *this, delay, cached, [this, n](UInt32* v) { return GetOutputTransferDelay(n, v, true); },
        [this](UInt32 v) { return m_pLQ5->SetTransferDelay(CycleTimeFromCycleOffset(v)); },
        [this, n](UInt32 v) { return m_pInitTable->SetOutputTransferDelay(n, v); });
}

OSStatus CVTR08Transporter::GetOutputSamplePeriod(UInt32 n, UInt32* period) {
    return GetOutputSamplePeriod(n, period, m_cachingModeForGet);
}

// Read directly and not through the get pattern: a changed period is not recorded, and neither the
// generation nor the image moves. The 16-bit result is widened for the caller, and *period is
// written only on success.
OSStatus CVTR08Transporter::GetOutputSamplePeriod(UInt32 n, UInt32* period, bool cached) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    if (period == nullptr) return paramErr;
    UInt16 difference = 0;
    OSStatus status = m_pLQ5->GetWCKIDifference(&difference, cached);
    if (status == noErr) *period = difference;
    return status;
}

OSStatus CVTR08Transporter::GetSYTDelay(UInt32 n, UInt32* delay) { return GetSYTDelay(n, delay, m_cachingModeForGet); }
// The SYT delay is the output's transfer delay, so the stream check, the unit and the recording of
// a change all come from that getter.
OSStatus CVTR08Transporter::GetSYTDelay(UInt32 n, UInt32* delay, bool) { return GetOutputTransferDelay(n, delay); }

// --- Per-stream parameters ---

OSStatus CVTR08Transporter::GetIsochChannel(bool input, UInt32 n, UInt32* channel) {
    return GetIsochChannel(input, n, channel, m_cachingModeForGet);
}

// An output whose channel is found changed passes the new number on as a channel request. For an
// input the change is only recorded, since nothing has to be requested for receiving.
OSStatus CVTR08Transporter::GetIsochChannel(bool input, UInt32 n, UInt32* channel, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, channel, cached, [this, input, n](UInt32* v, bool c) { return m_pLQ5->GetIsochChannel(input, n, v, c); },
        [this, input, n](UInt32 v) { return m_pInitTable->SetIsochChannel(input, n, v); },
        [this, input, n](UInt32 v) { return input ? OSStatus{noErr} : SetTARNChannelRequest(n, v); });
}

// Lists are fetched straight from the LQ5: they take no caching flag and are not recorded in the
// init table. The same goes for the other list and maximum queries.
OSStatus CVTR08Transporter::GetEventTypeList(bool input, UInt32 n, std::vector<UInt32>& types) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetEventTypeList(input, n, types);
}

OSStatus CVTR08Transporter::GetSFCList(bool input, UInt32 n, std::vector<UInt32>& rates) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetSFCList(input, n, rates);
}

OSStatus CVTR08Transporter::GetEventType(bool input, UInt32 n, UInt32* type) {
    return GetEventType(input, n, type, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetEventType(bool input, UInt32 n, UInt32 type) {
    return SetEventType(input, n, type, m_cachingModeForSet);
}

// A change seen on an uncached read is recorded without stopping the stream; only setting the type
// does that.
OSStatus CVTR08Transporter::GetEventType(bool input, UInt32 n, UInt32* type, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, type, cached, [this, input, n](UInt32* v, bool c) { return m_pLQ5->GetEventType(input, n, v, c); },
        [this, input, n](UInt32 v) { return m_pInitTable->SetEventType(input, n, v); });
}

// The event type is written with the direction stopped. Only the given direction is affected, so
// setting it on an input leaves a running output alone.
OSStatus CVTR08Transporter::SetEventType(bool input, UInt32 n, UInt32 type, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::restart(
        *this, input, type, cached, [this, input, n](UInt32* v) { return m_pLQ5->GetEventType(input, n, v, true); },
        [this, input, n](UInt32 v) { return m_pLQ5->SetEventType(input, n, v); },
        [this, input, n](UInt32 v) { return m_pInitTable->SetEventType(input, n, v); });
}

OSStatus CVTR08Transporter::GetSFC(bool input, UInt32 n, UInt32* rate) { return GetSFC(input, n, rate, m_cachingModeForGet); }

// On an output the rate also decides how many data blocks a packet may carry, so a changed rate
// can force a new limit, which the extra step takes care of. The phase calculations call this with
// the cached flag and so never reach that step.
OSStatus CVTR08Transporter::GetSFC(bool input, UInt32 n, UInt32* rate, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, rate, cached, [this, input, n](UInt32* v, bool c) { return m_pLQ5->GetSFC(input, n, v, c); },
        [this, input, n](UInt32 v) { return m_pInitTable->SetSFC(input, n, v); },
        [this, input, n](UInt32 v) -> OSStatus {
            // An input has neither a data-block limit nor a bandwidth request to follow the rate.
            if (input) return noErr;
            const UInt32 interval = SFCToSYTInterval(v);
            // The same limits as in SetOutputMaxDataBlocks. If 8 blocks were held and the rate
            // rises to 96000 Hz, the minimum becomes 103999 / 8000 = 12, so the held count no
            // longer fits and is replaced by the SYT interval. That setter renews the bandwidth
            // request itself; when the count still fits, the request is renewed directly.
            if (m_outputMaxDataBlocks < (v + 7999) / 8000 || m_outputMaxDataBlocks > interval)
                return SetOutputMaxDataBlocks(n, interval, false);
            return UpdateTARNBandwidthRequest(n);
        });
}

// --- Sequences and sub-sequences ---

OSStatus CVTR08Transporter::GetSequenceTypeList(bool input, UInt32 n, std::vector<UInt32>& types) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetSequenceTypeList(input, n, types);
}

OSStatus CVTR08Transporter::GetMaxSequences(bool input, UInt32 n, UInt32 type, UInt32* max) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetMaxSequences(input, n, type, max);
}

OSStatus CVTR08Transporter::GetNumSequences(bool input, UInt32 n, UInt32 type, UInt32* count) {
    return GetNumSequences(input, n, type, count, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count) {
    return SetNumSequences(input, n, type, count, m_cachingModeForSet);
}

// The number of sequences changes the size of an output's packets, so a count found changed renews
// the bandwidth request. An input only has it recorded.
OSStatus CVTR08Transporter::GetNumSequences(bool input, UInt32 n, UInt32 type, UInt32* count, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, count, cached,
        [this, input, n, type](UInt32* v, bool c) { return m_pLQ5->GetNumSequences(input, n, type, v, c); },
        [this, input, n, type](UInt32 v) { return m_pInitTable->SetNumSequences(input, n, type, v); },
        [this, input, n](UInt32) { return input ? OSStatus{noErr} : UpdateTARNBandwidthRequest(n); });
}

// The direction is stopped for the write, and on an output the bandwidth request is renewed after
// the restart. SetOutputSequencesFromChanMask comes through here with the cached flag, so
// reapplying the same channel selection does not interrupt the output.
OSStatus CVTR08Transporter::SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::restart(
        *this, input, count, cached,
        [this, input, n, type](UInt32* v) { return m_pLQ5->GetNumSequences(input, n, type, v, true); },
        [this, input, n, type](UInt32 v) { return m_pLQ5->SetNumSequences(input, n, type, v); },
        [this, input, n, type](UInt32 v) { return m_pInitTable->SetNumSequences(input, n, type, v); },
        [this, input, n] { return input ? OSStatus{noErr} : UpdateTARNBandwidthRequest(n); });
}

// The unnamed caching flag has no counterpart in the LQ5 call; the highest number is asked for
// each time.
OSStatus CVTR08Transporter::GetMaxSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32* number, bool) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetMaxSequenceNumber(input, n, type, number);
}

OSStatus CVTR08Transporter::GetSequenceDataTypeList(bool input, UInt32 n, UInt32 type, UInt32 seq,
                                                    std::vector<UInt32>& dataTypes) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetSequenceDataTypeList(input, n, type, seq, dataTypes);
}

OSStatus CVTR08Transporter::GetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value) {
    return GetSequenceDataType(input, n, type, seq, value, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    return SetSequenceDataType(input, n, type, seq, value, m_cachingModeForSet);
}

// type and seq select the entry and must reach both lambdas alike, or a change would be recorded
// under another sequence.
OSStatus CVTR08Transporter::GetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value,
                                                bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, value, cached,
        [=, this](UInt32* v, bool c) { return m_pLQ5->GetSequenceDataType(input, n, type, seq, v, c); },
        [=, this](UInt32 v) { return m_pInitTable->SetSequenceDataType(input, n, type, seq, v); });
}

OSStatus CVTR08Transporter::SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value,
                                                bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    // Always the cached read: set compares the requested value with it before deciding whether to
    // write.
    auto read = [=, this](UInt32* v) { return m_pLQ5->GetSequenceDataType(input, n, type, seq, v, true); };
    auto write = [=, this](UInt32 v) { return m_pLQ5->SetSequenceDataType(input, n, type, seq, v); };
    auto record = [=, this](UInt32 v) { return m_pInitTable->SetSequenceDataType(input, n, type, seq, v); };
    // An input is changed while it runs, whereas an output is stopped around the write and started
    // again if it was running.
    return input ? P::set(*this, value, cached, read, write, record)
                 : P::restart(*this, input, value, cached, read, write, record);
}

OSStatus CVTR08Transporter::GetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value) {
    return GetSequenceNumber(input, n, type, seq, value, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    return SetSequenceNumber(input, n, type, seq, value, m_cachingModeForSet);
}

OSStatus CVTR08Transporter::GetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value,
                                              bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, value, cached,
        [=, this](UInt32* v, bool c) { return m_pLQ5->GetSequenceNumber(input, n, type, seq, v, c); },
        [=, this](UInt32 v) { return m_pInitTable->SetSequenceNumber(input, n, type, seq, v); });
}

// On an input, kNoStreamNumber is not written as a sequence number but clears the isochronous
// channel, so it affects the whole input n and not only sequence seq. On an output it is handled
// like any other value.
OSStatus CVTR08Transporter::SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value,
                                              bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    // No sequence number on an input: the input listens to nothing.
    if (input && value == VelmorTarn::kNoStreamNumber) return SetIsochChannel(true, n, VelmorTarn::kNoIsochChannel);
    // From here on the pattern is that of SetSequenceDataType: inputs are written while running,
    // outputs with the stream stopped.
    auto read = [=, this](UInt32* v) { return m_pLQ5->GetSequenceNumber(input, n, type, seq, v, true); };
    auto write = [=, this](UInt32 v) { return m_pLQ5->SetSequenceNumber(input, n, type, seq, v); };
    auto record = [=, this](UInt32 v) { return m_pInitTable->SetSequenceNumber(input, n, type, seq, v); };
    return input ? P::set(*this, value, cached, read, write, record)
                 : P::restart(*this, input, value, cached, read, write, record);
}

OSStatus CVTR08Transporter::GetMaxSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* max) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return m_pLQ5->GetMaxSubsequences(input, n, type, seq, max);
}

OSStatus CVTR08Transporter::GetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count) {
    return GetNumSubsequences(input, n, type, seq, count, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count) {
    return SetNumSubsequences(input, n, type, seq, count, m_cachingModeForSet);
}

OSStatus CVTR08Transporter::GetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count,
                                               bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    // The LQ5 call for this count has no caching flag, so the flag given here decides only whether
    // the value is read twice and compared.
    return P::get(
        *this, count, cached, [=, this](UInt32* v, bool) { return m_pLQ5->GetNumSubsequences(input, n, type, seq, v); },
        [=, this](UInt32 v) { return m_pInitTable->SetNumSubsequences(input, n, type, seq, v); });
}

// Unlike the sequence and sub-sequence numbers, the count is changed with the direction stopped
// for inputs as well as outputs.
OSStatus CVTR08Transporter::SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count,
                                               bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::restart(
        *this, input, count, cached, [=, this](UInt32* v) { return m_pLQ5->GetNumSubsequences(input, n, type, seq, v); },
        [=, this](UInt32 v) { return m_pLQ5->SetNumSubsequences(input, n, type, seq, v); },
        [=, this](UInt32 v) { return m_pInitTable->SetNumSubsequences(input, n, type, seq, v); });
}

OSStatus CVTR08Transporter::GetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                                 UInt32* value) {
    return GetSubsequenceNumber(input, n, type, seq, sub, value, m_cachingModeForGet);
}
OSStatus CVTR08Transporter::SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                                 UInt32 value) {
    return SetSubsequenceNumber(input, n, type, seq, sub, value, m_cachingModeForSet);
}

// The caching flag is passed through to the LQ5, so an uncached read can find a changed number and
// record it under the same type, sequence and sub-sequence.
OSStatus CVTR08Transporter::GetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                                 UInt32* value, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    return P::get(
        *this, value, cached,
        [=, this](UInt32* v, bool c) { return m_pLQ5->GetSubsequenceNumber(input, n, type, seq, sub, v, c); },
        [=, this](UInt32 v) { return m_pInitTable->SetSubsequenceNumber(input, n, type, seq, sub, v); });
}

OSStatus CVTR08Transporter::SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                                 UInt32 value, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    // As with a sequence number, this clears the channel of the whole input, so every sub-sequence
    // of that input is affected and not just sub.
    if (input && value == VelmorTarn::kNoStreamNumber) return SetIsochChannel(true, n, VelmorTarn::kNoIsochChannel);
    auto read = [=, this](UInt32* v) { return m_pLQ5->GetSubsequenceNumber(input, n, type, seq, sub, v, true); };
    auto write = [=, this](UInt32 v) { return m_pLQ5->SetSubsequenceNumber(input, n, type, seq, sub, v); };
    auto record = [=, this](UInt32 v) { return m_pInitTable->SetSubsequenceNumber(input, n, type, seq, sub, v); };
    // Only an output needs the stop around the write; a running input takes the new number without
    // an interruption.
    return input ? P::set(*this, value, cached, read, write, record)
                 : P::restart(*this, input, value, cached, read, write, record);
}

// --- Sequence information ---

OSStatus CVTR08Transporter::GetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                            UInt32 infoType, void* buffer, UInt32 size) {
    return GetSequenceInfo(input, n, type, seq, sub, infoType, buffer, size, m_cachingModeForGet);
}

OSStatus CVTR08Transporter::GetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                            UInt32 infoType, void* buffer, UInt32 size, bool cached) {
    // Types 0 to 2 are the ones passed on with a buffer. Higher types fall through to unimpErr,
    // even with a null buffer.
    if (buffer == nullptr && infoType <= 2) return paramErr;
    // The type decides how the buffer is used: type 0 needs room for a bool and type 2 for a
    // UInt32, so the caller must match the buffer to the type.
    switch (infoType) {
    case 0: return GetSequenceInfoMute(input, n, type, seq, sub, static_cast<bool*>(buffer), cached);
    case 1: return GetSequenceInfoName(input, n, type, seq, sub, buffer, size);
    case 2:
        return input ? GetSequenceInfoRxStatus(n, type, seq, sub, static_cast<UInt32*>(buffer), cached)
                     : GetSequenceInfoTxStatus(n, type, seq, sub, static_cast<UInt32*>(buffer), cached);
    default: return unimpErr;
    }
}

OSStatus CVTR08Transporter::SetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                            UInt32 infoType, const void* buffer, UInt32 size) {
    return SetSequenceInfo(input, n, type, seq, sub, infoType, buffer, size, m_cachingModeForSet);
}

OSStatus CVTR08Transporter::SetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, const void*, UInt32, bool) {
    return unimpErr;
}

// Only audio inputs can be muted. That is tested before the stream number, so an output or a MIDI
// sequence gets unimpErr whatever n is. The sequence and sub-sequence are unnamed because the mute
// applies to the whole input.
OSStatus CVTR08Transporter::GetSequenceInfoMute(bool input, UInt32 n, UInt32 type, UInt32, UInt32, bool* mute,
                                                bool cached) {
    if (!input || type != kAudio) return unimpErr;
    if (OSStatus status = CheckStream(true, n); status != noErr) return status;
    return m_pLQ5->GetRxMute(n, mute, cached);
}

// Follows the set pattern by hand, because the mute has no init-table entry: a successful write
// only raises the generation and leaves the image as it was.
OSStatus CVTR08Transporter::SetSequenceInfoMute(bool input, UInt32 n, UInt32 type, UInt32, UInt32, bool mute,
                                                bool cached) {
    if (!input || type != kAudio) return unimpErr;
    if (OSStatus status = CheckStream(true, n); status != noErr) return status;
    bool current = false;
    // If the cached state cannot be read, the mute is written anyway, as in the set pattern.
    if (cached && m_pLQ5->GetRxMute(n, &current, true) == noErr && current == mute) return noErr;
    OSStatus status = m_pLQ5->SetRxMute(n, mute);
    if (status == noErr) UpdateParameterGeneration();
    return status;
}

OSStatus CVTR08Transporter::GetSequenceInfoName(bool, UInt32, UInt32, UInt32, UInt32, void*, UInt32) {
    return unimpErr;
}

// --- LQ5 options ---

#define VTR08_LQ5_OPTION(Name, Type)                                                                          \
    OSStatus CVTR08Transporter::GetLQ5##Name(Type* v, bool cached) {                                          \
        if (!Ready()) return kTarnDeviceNotOurs;                                                              \
        return P::get(                                                                                        \
            *this, v, cached, [this](Type* x, bool c) { return m_pLQ5->Get##Name(x, c); },                   \
            [this](Type x) { return m_pInitTable->SetLQ5##Name(x); });                                        \
    }                                                                                                         \
    OSStatus CVTR08Transporter::SetLQ5##Name(Type v, bool cached) {                                           \
        if (!Ready()) return kTarnDeviceNotOurs;                                                              \
        return P::set(                                                                                        \
            *this, v, cached, [this](Type* x) { return m_pLQ5->Get##Name(x, true); },                         \
            [this](Type x) { return m_pLQ5->Set##Name(x); }, [this](Type x) { return m_pInitTable->SetLQ5##Name(x); }); \
    }

// Each line below defines a getter and a setter. All names are formed from the first argument:
// DAInFormat gives GetLQ5DAInFormat here, GetDAInFormat on the LQ5 and SetLQ5DAInFormat on the
// init table, so a new option needs matching names in all three classes. The second argument is
// the value type shared by all of them. The options belong to the device and not to a stream, so
// readiness is checked instead of a stream number, and a write does not stop either direction.
VTR08_LQ5_OPTION(DAInFormat, UInt8)
VTR08_LQ5_OPTION(DAInBitSize, UInt32)
VTR08_LQ5_OPTION(ExtClockFormat, UInt8)
VTR08_LQ5_OPTION(ExtClockBitSize, UInt32)
VTR08_LQ5_OPTION(ExtClockEnable, bool)
VTR08_LQ5_OPTION(AutoMute, UInt8)
VTR08_LQ5_OPTION(RxSYTDelayOffset, SInt16)
VTR08_LQ5_OPTION(PLLMCK, UInt8)
VTR08_LQ5_OPTION(PLLVCO, UInt8)
VTR08_LQ5_OPTION(SYTCopy, bool)

#undef VTR08_LQ5_OPTION

OSStatus CVTR08Transporter::GetLQ5ReceiveDelayOffset(UInt32 index, SInt16* v, bool cached) {
    if (!Ready()) return kTarnDeviceNotOurs;
    // Eight offsets, indexed from 0. Callers that count inputs from 1 must subtract one, as
    // FinishPhase does: input 1 uses index 0 and input 8 uses index 7.
    if (index > 7) return paramErr;
    return P::get(
        *this, v, cached, [this, index](SInt16* x, bool c) { return m_pLQ5->GetReceiveDelayOffset(index, x, c); },
        [this, index](SInt16 x) { return m_pInitTable->SetLQ5ReceiveDelayOffset(index, x); });
}

// The offset is written without stopping the input. FinishPhase passes its caching flag on to
// here, so repeating a phase adjustment that gives the same offset does not write to the LQ5 when
// that flag is set and the cached read succeeds.
OSStatus CVTR08Transporter::SetLQ5ReceiveDelayOffset(UInt32 index, SInt16 v, bool cached) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (index > 7) return paramErr;
    return P::set(
        *this, v, cached, [this, index](SInt16* x) { return m_pLQ5->GetReceiveDelayOffset(index, x, true); },
        [this, index](SInt16 x) { return m_pLQ5->SetReceiveDelayOffset(index, x); },
        [this, index](SInt16 x) { return m_pInitTable->SetLQ5ReceiveDelayOffset(index, x); });
}
