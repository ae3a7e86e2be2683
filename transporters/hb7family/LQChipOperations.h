// What the HB7 and the LQ6 chip models declare alike: the FIFO accessors each implements over its own registers
// for CLQ's sharing algorithm, and the stream, sequence and transmit operations the transporter routes to the
// chip that carries a stream id (non-virtual: the transporter knows which chip it asks). Each chip's class names
// these lists once instead of writing the same declarations again, and defines them over its own registers.
#pragma once

#include <vector>

#include "CLQ.h"

// Two macros expand into member declarations inside a chip's class, so both chips offer the same
// signatures over different registers. Calls from CLQ's sharing algorithm reach a chip through the
// overriding FIFO accessors, while the stream operations are plain members called on the chip's
// own type. Neither list sets an access level or ends in a semicolon: the class supplies both. The
// accessors need a base with matching virtual functions, since override rejects a signature that
// differs. A new entry needs a definition in each class that calls it. Inside a list, a // comment
// would swallow the lines joined by the backslashes.
#define LQ_CHIP_FIFO_ACCESSORS                                                                                      \
    OSStatus GetRxAudioOutFifoTable(UInt32* table) override;                                                        \
    OSStatus GetRxAudioOutFifoNumber(UInt32 stream, UInt32* fifo) override;                                         \
    OSStatus SetRxAudioOutFifoNumber(UInt32 stream, UInt32 fifo) override;                                          \
    UInt32 RxAudioFifoGetNumClients(UInt32 fifo) override;                                                          \
    UInt32 RxAudioFifoFindBySequence(UInt32 channel, UInt32 sequence) override;                                     \
    UInt32 RxAudioFifoFindAvailable() override;                                                                     \
    OSStatus RxAudioFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached) override;                        \
    OSStatus RxAudioFifoSetIsochChannel(UInt32 fifo, UInt32 channel) override;                                      \
    OSStatus RxAudioFifoGetEventType(UInt32 fifo, UInt32* type, bool cached) override;                              \
    OSStatus RxAudioFifoSetEventType(UInt32 fifo, UInt32 type) override;                                            \
    OSStatus RxAudioFifoGetSFC(UInt32 fifo, UInt32* sfc, bool cached) override;                                     \
    OSStatus RxAudioFifoSetSFC(UInt32 fifo, UInt32 sfc) override;                                                   \
    OSStatus RxAudioFifoGetSequenceDataType(UInt32 fifo, UInt32* type, bool cached) override;                       \
    OSStatus RxAudioFifoSetSequenceDataType(UInt32 fifo, UInt32 type) override;                                     \
    OSStatus RxAudioFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached) override;                       \
    OSStatus RxAudioFifoSetSequenceNumber(UInt32 fifo, UInt32 number) override

// Streams (input: the receive side; id: the chip's own stream id), their sequences and subsequences, the lists
// of what they take, and the transmit settings both chips have.
#define LQ_CHIP_STREAM_OPERATIONS                                                                                   \
    OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached);                                  \
    OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel);                                                \
    OSStatus GetEventType(bool input, UInt32 id, UInt32* type, bool cached);                                        \
    OSStatus SetEventType(bool input, UInt32 id, UInt32 type);                                                      \
    OSStatus GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached);                                               \
    OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc);                                                             \
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max);                                   \
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max);                       \
    OSStatus GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached);                    \
    OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count);                                  \
    OSStatus GetMaxSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32* max);                              \
                                                                                                                    \
    OSStatus GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type, bool cached);     \
    OSStatus SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type);                   \
    OSStatus GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number, bool cached);     \
    OSStatus SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number);                   \
    OSStatus GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max);                    \
    OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count);                  \
    OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count);                   \
    OSStatus GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* number,    \
                                  bool cached);                                                                     \
    OSStatus SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 number);    \
                                                                                                                    \
    OSStatus GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& types);                               \
    OSStatus GetSequenceDataTypeList(bool input, UInt32 id, UInt32 seqType, UInt32 seq, std::vector<UInt32>& types); \
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates);                                         \
    OSStatus GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& types);                                   \
                                                                                                                    \
    OSStatus GetSYTSynchChannel(UInt32* channel, bool cached);                                                      \
    OSStatus SetSYTSynchChannel(UInt32 channel);                                                                    \
    OSStatus GetOutputSpeed(UInt32* speed, bool cached);                                                            \
    OSStatus SetOutputSpeed(UInt32 speed);                                                                          \
    OSStatus GetTransferDelay(UInt16* delay, bool cached);                                                          \
    OSStatus SetTransferDelay(UInt16 delay);                                                                        \
    OSStatus GetBlockingMode(bool* blocking, bool cached);                                                          \
    OSStatus SetBlockingMode(bool blocking);                                                                        \
    OSStatus GetEnableFlag(bool input, bool* enabled, bool cached)
