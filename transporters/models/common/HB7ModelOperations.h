// The operations that every HB7 model transporter (QD4, RJ6, WV9) answers itself: the family's stream, rate,
// restore and init-table operations and the custom layer's hooks. Each model's class names this list once in its
// public section instead of writing the same thirty overrides again, and defines them in its own files; what a
// model's answer means is said next to the list in its class and at the definition.
//
// RestoreWholeParameters restores only the factory defaults: real data answer -4.
#pragma once

#include <string>
#include <vector>

#include "CHB7CustomTransporter.h"

// Expands to member declarations only, under whatever access specifier is in force where it is
// named. The last declaration has no semicolon, so the class must write one after the macro name.
// Because of override, a signature changed here must change in the base class and in each model's
// definitions too, or the build breaks. The two GetMaxSequences overloads differ only in the sfc
// argument and may answer differently: after a WV9 host reports 6 outputs, the form without a rate
// gives 6, the form with 48000 still 16. A line comment inside the list would swallow the
// declarations after it, since the backslashes join the lines first.
#define HB7_MODEL_OPERATIONS                                                                                       \
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) override;                                \
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) override;                          \
    OSStatus GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) override;           \
    OSStatus RestoreWholeParameters(const void* data, UInt32 size) override;                                        \
    OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) override;                                       \
    OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count, bool cached)      \
        override;                                                                                                   \
    OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count, bool cached)       \
        override;                                                                                                   \
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) override;              \
    OSStatus Get_dtPlay(UInt32 rate, UInt32* ticks) override;                                                       \
    OSStatus Get_dtHost(UInt32 rate, UInt32* ticks) override;                                                       \
    OSStatus Initialize() override;                                                                                 \
    OSStatus InitializeInitTable() override;                                                                        \
    OSStatus InitTableMarkCorruption() override;                                                                    \
    OSStatus InitTableClearCorruption() override;                                                                   \
                                                                                                                    \
    OSStatus IsDetectionFast(bool* fast) override;                                                                  \
    OSStatus SetDetectionFast(bool fast) override;                                                                  \
    OSStatus IsWordClockMaster(bool* master) override;                                                              \
    OSStatus SetWordClockMaster(bool master, UInt32* result = nullptr) override;                                    \
    OSStatus GetSFCListByClockType(bool input, bool external, UInt32 clockType, std::vector<UInt32>& rates)         \
        override;                                                                                                   \
    OSStatus GetNodeType(UInt32* type) override;                                                                    \
    std::string lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) override;                                  \
    UInt32 GetMaxTxAudio() const override;                                                                          \
    UInt32 GetMaxRxAudio() const override;                                                                          \
    UInt32 GetOverHeadDefault() const override;                                                                     \
    OSStatus SetDetectionFastOnInitTable(bool fast) override;                                                       \
    OSStatus SetWordClockMasterOnInitTable(bool master) override;                                                   \
    const DefaultParameters& GetDefaultParameters() const override;                                                 \
    const hb7::DefaultHB7Options& GetDefaultHB7Options() const override;                                            \
    const hb7::DefaultLQ6Options& GetDefaultLQ6Options() const override;                                            \
    const DefaultCustomParams& GetDefaultPADICustomParams() const override
