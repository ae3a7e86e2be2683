// How one side (input or output) of a node packs its plugs into isochronous streams: per stream its ID, and
// per stream ID its channel, sequence count and limits, and 32 sequence-status words. Tables are sized by the
// node list's maximum stream count; an index past a table reads as the table's fallback and writes nothing.
#pragma once

#include <cstdint>
#include <memory>

class TarnStreamTable {
public:
    // Adopts a table of size words (null removes it).
    void Adopt(std::uint32_t* words, std::uint32_t size) {
        if (words != m_words.get()) m_words.reset(words);
        m_size = words != nullptr ? size : 0;
    }
    // A new zeroed table of size words.
    void Allocate(std::uint32_t size) { Adopt(new std::uint32_t[size](), size); }
    std::uint32_t* Get() const { return m_words.get(); }
    std::uint32_t Size() const { return m_size; }
    std::uint32_t At(std::uint32_t i, std::uint32_t fallback) const { return i < m_size ? m_words[i] : fallback; }
    void Set(std::uint32_t i, std::uint32_t value) {
        if (i < m_size) m_words[i] = value;
    }

private:
    std::unique_ptr<std::uint32_t[]> m_words;
    std::uint32_t m_size = 0;
};

inline constexpr std::uint32_t kTarnSeqStatusWords = 32;

struct TarnStreamSide {
    std::uint32_t streams = 0;
    std::uint32_t actualStreams = 0;
    TarnStreamTable isochID;    // per stream
    TarnStreamTable channel;    // per stream ID
    TarnStreamTable numSeq;     // per stream ID
    TarnStreamTable maxSeq;     // per stream ID
    TarnStreamTable maxSubSeq;  // per stream ID
    TarnStreamTable seqStatus;  // 32 words per stream ID
    std::uint32_t seqStatusAll = 0;
};
