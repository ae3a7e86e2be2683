// The receive-FIFO sharing that the HB7 and the LQ6 chips have in common. A receive FIFO picks one sequence out
// of one isochronous channel; each receive stream names the FIFO it takes its samples from in the chip's
// out-FIFO table. Streams that want the same channel and sequence share one FIFO; a FIFO no stream names is
// free. The algorithm works only through the FIFO accessors each chip implements over its own registers.
#pragma once

#include "MacTypes.h"

class CLQ {
public:
    CLQ() = default;
    CLQ(const CLQ&) = delete;
    CLQ& operator=(const CLQ&) = delete;
    virtual ~CLQ() = default;

    // Connects receive stream `stream` to `channel` (kNoIsochChannel disconnects), choosing, sharing or freeing FIFOs.
    // -18 when the stream's FIFO has no client or no free FIFO is left for a stream that must leave a shared one.
    virtual OSStatus SetRxAudioIsochChannel(UInt32 stream, UInt32 channel);
    // Makes the stream take sequence `number` of its channel, choosing, sharing or freeing FIFOs.
    virtual OSStatus SetRxAudioSequenceNumber(UInt32 stream, UInt32 number);
    // From the cache: channel, event type, sample rate, data type and sequence number.
    virtual OSStatus RxAudioFifoGetParameters(UInt32 fifo, UInt32* channel, UInt32* eventType, UInt32* sfc,
                                              UInt32* dataType, UInt32* number);
    // Writes what differs: event type, rate, data type, sequence number, then the channel, so a FIFO is
    // enabled only after its format is right.
    virtual OSStatus RxAudioFifoSetParameters(UInt32 fifo, UInt32 channel, UInt32 eventType, UInt32 sfc,
                                              UInt32 dataType, UInt32 number);

    virtual OSStatus GetRxAudioOutFifoTable(UInt32* table) = 0;
    virtual OSStatus GetRxAudioOutFifoNumber(UInt32 stream, UInt32* fifo) = 0;
    virtual OSStatus SetRxAudioOutFifoNumber(UInt32 stream, UInt32 fifo) = 0;
    virtual UInt32 RxAudioFifoGetNumClients(UInt32 fifo) = 0;
    // The lowest FIFO carrying that channel and sequence (cached), or kNoFifo.
    virtual UInt32 RxAudioFifoFindBySequence(UInt32 channel, UInt32 sequence) = 0;
    // The lowest FIFO without a client, or kNoFifo.
    virtual UInt32 RxAudioFifoFindAvailable() = 0;
    virtual OSStatus RxAudioFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached) = 0;
    virtual OSStatus RxAudioFifoSetIsochChannel(UInt32 fifo, UInt32 channel) = 0;
    virtual OSStatus RxAudioFifoGetEventType(UInt32 fifo, UInt32* type, bool cached) = 0;
    virtual OSStatus RxAudioFifoSetEventType(UInt32 fifo, UInt32 type) = 0;
    virtual OSStatus RxAudioFifoGetSFC(UInt32 fifo, UInt32* sfc, bool cached) = 0;
    virtual OSStatus RxAudioFifoSetSFC(UInt32 fifo, UInt32 sfc) = 0;
    virtual OSStatus RxAudioFifoGetSequenceDataType(UInt32 fifo, UInt32* type, bool cached) = 0;
    virtual OSStatus RxAudioFifoSetSequenceDataType(UInt32 fifo, UInt32 type) = 0;
    virtual OSStatus RxAudioFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached) = 0;
    virtual OSStatus RxAudioFifoSetSequenceNumber(UInt32 fifo, UInt32 number) = 0;

private:
    // Moves the stream off its shared FIFO onto a free one with these parameters.
    OSStatus MoveToFreeFifo(UInt32 stream, UInt32 channel, UInt32 eventType, UInt32 sfc, UInt32 dataType,
                            UInt32 number);
};
