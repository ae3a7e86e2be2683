// A configuration file the enabler wrote (a read-back, the network Apply kept), read into a model of its own, apart
// from the document's: to weigh its streams or to compare it with another without touching the document. Its
// devices take their models' plugs as the document's do, so that like is compared with like.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnLeftStreams.h"

class ScratchNetwork {
public:
    explicit ScratchNetwork(const std::string& path);
    ~ScratchNetwork();
    ScratchNetwork(const ScratchNetwork&) = delete;
    ScratchNetwork& operator=(const ScratchNetwork&) = delete;

    // Whether the file was read whole; a model that was not holds nothing.
    bool Read() const { return m_read; }
    CTarnAppMgr& Model() { return m_model; }

private:
    CTarnAppMgr m_model;
    bool m_read = false;
};

// What the network holds after a load that failed, read back, against what it held before Apply: its audio, MIDI and
// word-clock connections, each known by its devices' GUIDs and its plugs' IDs. A connection of the read-back counts
// only where the bus carries it, as its devices said when they were read (TarnLeftStreams.h), never on the enabler's
// word alone: its output's device sends (the computer's: its streams hold bandwidth) and its input's device answers.
struct NetworkHeld {
    std::size_t before = 0;        // the connections the network held before Apply
    std::size_t heldOfBefore = 0;  // those of them it holds now
    std::size_t now = 0;           // every connection it holds now
    // By GUID, in the network's order: the devices that send though no connection the bus carries leaves them (their
    // streams hold the bus all the same), and those that did not answer, whose connections are not counted (with the
    // devices of the network Apply kept that the reading has nothing of: not listed, as they did not answer, or gone).
    std::vector<std::uint64_t> sendingAlone;
    std::vector<std::uint64_t> silent;
};
NetworkHeld CompareNetworks(ScratchNetwork& before, ScratchNetwork& now, const TarnLiveSending& bus);
