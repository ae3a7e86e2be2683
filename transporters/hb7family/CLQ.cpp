/*
 * Moves receive streams between FIFOs so that streams wanting the same channel and sequence share
 * one. Both public setters follow one path: find the stream's FIFO, read its settings, look for a
 * FIFO that already carries the wanted pair, and otherwise retune the present one or move to a
 * free one. The client count decides between the last two. A target FIFO is set up before the
 * stream is pointed at it, and an abandoned FIFO loses its channel last.
 */
#include "CLQ.h"

#include "HB7Status.h"

using namespace hb7;

// Stops at the first failure, so the outputs before it are already filled in and the later ones
// are untouched.
OSStatus CLQ::RxAudioFifoGetParameters(UInt32 fifo, UInt32* channel, UInt32* eventType, UInt32* sfc,
                                       UInt32* dataType, UInt32* number) {
    if (OSStatus status = RxAudioFifoGetIsochChannel(fifo, channel, true); status != noErr) return status;
    if (OSStatus status = RxAudioFifoGetEventType(fifo, eventType, true); status != noErr) return status;
    if (OSStatus status = RxAudioFifoGetSFC(fifo, sfc, true); status != noErr) return status;
    if (OSStatus status = RxAudioFifoGetSequenceDataType(fifo, dataType, true); status != noErr) return status;
    return RxAudioFifoGetSequenceNumber(fifo, number, true);
}

OSStatus CLQ::RxAudioFifoSetParameters(UInt32 fifo, UInt32 channel, UInt32 eventType, UInt32 sfc, UInt32 dataType,
                                       UInt32 number) {
    UInt32 c = 0, e = 0, r = 0, d = 0, n = 0;
    if (OSStatus status = RxAudioFifoGetParameters(fifo, &c, &e, &r, &d, &n); status != noErr) return status;
    if (e != eventType)
        if (OSStatus status = RxAudioFifoSetEventType(fifo, eventType); status != noErr) return status;
    // Settings that already match cost no write: a FIFO at 44100 wanted at 48000, with the rest
    // equal, gets this one write.
    if (r != sfc)
        if (OSStatus status = RxAudioFifoSetSFC(fifo, sfc); status != noErr) return status;
    if (d != dataType)
        if (OSStatus status = RxAudioFifoSetSequenceDataType(fifo, dataType); status != noErr) return status;
    if (n != number)
        if (OSStatus status = RxAudioFifoSetSequenceNumber(fifo, number); status != noErr) return status;
    if (c != channel) return RxAudioFifoSetIsochChannel(fifo, channel);
    return noErr;
}

OSStatus CLQ::MoveToFreeFifo(UInt32 stream, UInt32 channel, UInt32 eventType, UInt32 sfc, UInt32 dataType,
                             UInt32 number) {
    const UInt32 fifo = RxAudioFifoFindAvailable();
    if (fifo == kNoFifo) return kBadState;
    // The stream's table entry changes only after the free FIFO is fully set, so a failed setup
    // leaves the stream on its old FIFO.
    if (OSStatus status = RxAudioFifoSetParameters(fifo, channel, eventType, sfc, dataType, number); status != noErr)
        return status;
    return SetRxAudioOutFifoNumber(stream, fifo);
}

OSStatus CLQ::SetRxAudioIsochChannel(UInt32 stream, UInt32 channel) {
    UInt32 old = 0;
    if (OSStatus status = GetRxAudioOutFifoNumber(stream, &old); status != noErr) return status;
    UInt32 c = 0, eventType = 0, sfc = 0, dataType = 0, n = 0;
    if (OSStatus status = RxAudioFifoGetParameters(old, &c, &eventType, &sfc, &dataType, &n); status != noErr)
        return status;
    if (c == channel) return noErr;

    // A disconnect skips the search, because idle FIFOs also carry kNoIsochChannel and could pass
    // for a match.
    if (channel != kNoIsochChannel) {
        const UInt32 shared = RxAudioFifoFindBySequence(channel, n);
        if (shared != kNoFifo) {
            // Channel and sequence already match here; event type, rate and data type may be
            // rewritten, and that affects the streams already sharing this FIFO.
            OSStatus status = RxAudioFifoSetParameters(shared, channel, eventType, sfc, dataType, n);
            if (status == noErr) status = SetRxAudioOutFifoNumber(stream, shared);
            // Counted after the move, so zero means this stream was the last user and the old FIFO
            // can be freed.
            if (c == kNoIsochChannel || RxAudioFifoGetNumClients(old) != 0) return status;
            return RxAudioFifoSetIsochChannel(old, kNoIsochChannel);
        }
    }
    const UInt32 clients = RxAudioFifoGetNumClients(old);
    if (clients == 0) return kBadState;
    // The stream's FIFO is its own: retune it. A FIFO other streams still use keeps their setting, whether it
    // carries a channel or not, and the stream moves to a free FIFO.
    if (clients == 1) return RxAudioFifoSetIsochChannel(old, channel);
    return MoveToFreeFifo(stream, channel, eventType, sfc, dataType, n);
}

OSStatus CLQ::SetRxAudioSequenceNumber(UInt32 stream, UInt32 number) {
    UInt32 old = 0;
    if (OSStatus status = GetRxAudioOutFifoNumber(stream, &old); status != noErr) return status;
    UInt32 c = 0, eventType = 0, sfc = 0, dataType = 0, n = 0;
    if (OSStatus status = RxAudioFifoGetParameters(old, &c, &eventType, &sfc, &dataType, &n); status != noErr)
        return status;
    if (n == number) return noErr;

    if (c != kNoIsochChannel) {
        const UInt32 clients = RxAudioFifoGetNumClients(old);
        if (clients == 0) return kBadState;
        const UInt32 shared = RxAudioFifoFindBySequence(c, number);
        if (shared != kNoFifo) {
            if (OSStatus status = RxAudioFifoSetParameters(shared, c, eventType, sfc, dataType, number);
                status != noErr)
                return status;
            if (OSStatus status = SetRxAudioOutFifoNumber(stream, shared); status != noErr) return status;
            // This count was taken before the move and still includes the stream, so 1, not 0,
            // means nobody is left.
            return clients == 1 ? RxAudioFifoSetIsochChannel(old, kNoIsochChannel) : noErr;
        }
        // With two streams on one FIFO, changing one stream's sequence moves it away and leaves
        // the other undisturbed; a sole user falls through and is retuned in place.
        if (clients > 1) return MoveToFreeFifo(stream, c, eventType, sfc, dataType, number);
    }
    return RxAudioFifoSetSequenceNumber(old, number);
}
