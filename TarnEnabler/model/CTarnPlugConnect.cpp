// Connecting and disconnecting plugs. Both devices of a pair are stopped while the route changes and started
// again afterwards in the directions that were running or now carry connections.
#include <algorithm>
#include <exception>
#include <utility>

#include "CMetaTransporter.h"
#include "CTarnDevice.h"
#include "CTarnPlug.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnTrace.h"

using VelmorTarn::kNoIsochChannel;
using VelmorTarn::kNoStreamNumber;
using VelmorTarn::raise;
using VelmorTarn::raiseOnStatus;

namespace {


// Removes the most recent entry of the peer, leaving an older connection to the same peer in place.
void eraseLastEntry(std::vector<VelmorTarn::ITarnPlug*>& connections, VelmorTarn::ITarnPlug* peer) {
    const auto last = std::find(connections.rbegin(), connections.rend(), peer);
    if (last != connections.rend()) connections.erase(std::next(last).base());
}

}  // namespace

void CTarnPlug::connect(VelmorTarn::ITarnPlug* peer, bool defer) {
    auto* other = dynamic_cast<CTarnPlug*>(peer);
    if (other == nullptr || other->m_isDst == m_isDst) raise<VelmorTarn::ETarnParamError>();

    CTarnDevice* const a = m_parentDevice;
    CTarnDevice* const b = other->m_parentDevice;
    struct Streaming {
        UInt32 src;
        UInt32 dst;
    };
    const Streaming noteA{a->m_srcRunning, a->m_dstRunning};
    const Streaming noteB{b->m_srcRunning, b->m_dstRunning};

    // A refused connection leaves both devices streaming as before: what was stopped for it is started
    // again and what was started for it is stopped. The first failure is the one the caller sees.
    auto putBack = [](CTarnDevice* device, const Streaming& noted) {
        auto direction = [device](bool isDst, UInt32 wanted) {
            const UInt32 running = isDst ? device->m_dstRunning : device->m_srcRunning;
            try {
                if (wanted && !running) device->start(isDst);
                if (!wanted && running) device->stop(isDst);
            } catch (...) {
                TarnTrace("CTarnPlug::connect could not put the device's streams back\n");
            }
        };
        direction(false, noted.src);
        direction(true, noted.dst);
    };
    auto putBothBack = [&] {
        putBack(a, noteA);
        if (b != a) putBack(b, noteB);
    };

    try {
        for (CTarnDevice* device : {a, b}) {
            if (device->isStreamingDriver()) continue;
            device->stop(false);
            device->stop(true);
        }
    } catch (...) {
        putBothBack();
        throw;
    }

    m_connections.push_back(other);
    other->m_connections.push_back(this);

    CTarnPlug* const source = m_isDst ? other : this;
    CTarnPlug* const destination = m_isDst ? this : other;
    try {
        source->connectSource(destination, defer);
        destination->connectDestination(source, defer);
    } catch (...) {
        try {
            source->disconnectSource(destination, false);
        } catch (...) {
        }
        // The connection never came about: neither plug may list it, or the next saved configuration would.
        eraseLastEntry(m_connections, other);
        eraseLastEntry(other->m_connections, this);
        putBothBack();
        throw;
    }

    // Both ends count the connection before either failure is looked at, so that the refusal below takes both
    // counts down again.
    std::exception_ptr speedRefused;
    for (auto [device, isDst] : {std::pair{b, !m_isDst}, std::pair{a, m_isDst}}) {
        try {
            device->incrementConnectionCount(isDst);
        } catch (...) {
            if (!speedRefused) speedRefused = std::current_exception();
        }
    }

    try {
        // The bus cannot run at the speed the connection needs (its streams would not fit): nothing may
        // start on it.
        if (speedRefused) std::rethrow_exception(speedRefused);
        if (defer) return;
        for (auto [device, noted] : {std::pair{a, noteA}, std::pair{b, noteB}}) {
            if (device->isStreamingDriver()) continue;
            if (noted.src || device->m_srcConnectionCount) device->start(false);
            if (noted.dst || device->m_dstConnectionCount) device->start(true);
        }
    } catch (...) {
        // A connection whose devices do not start carries nothing: it is refused as a whole rather than listed as
        // made. Both plugs stay (a computer plug too: its caller decides what becomes of it).
        try {
            source->disconnectSource(destination, false);
            destination->disconnectDestination(source, false);
        } catch (...) {
        }
        eraseLastEntry(m_connections, other);
        eraseLastEntry(other->m_connections, this);
        for (auto [device, isDst] : {std::pair{a, m_isDst}, std::pair{b, !m_isDst}}) {
            try {
                device->decrementConnectionCount(isDst, false);
            } catch (...) {
                TarnTrace("CTarnPlug::connect could not stop a device the refused connection started\n");
            }
        }
        putBothBack();
        throw;
    }
}

void CTarnPlug::connectSource(CTarnPlug*, bool defer) {
    bool running = false;
    raiseOnStatus(transporter()->IsRunning(false, &running));
    // The device whose time stamps others follow must not itself follow anyone.
    if (isClock() && setIsochChannel(kNoIsochChannel) != noErr) raise<VelmorTarn::ETarnCommsException>();
    if (!defer && m_parentDevice->m_srcConnectionCount == 0 && !running) m_parentDevice->start(false);
}

void CTarnPlug::connectDestination(CTarnPlug* source, bool defer) {
    const UInt32 channel = source->getIsochChannel();
    // An input plug listens to one source only.
    if (transporterOrNull() == nullptr || m_connections.size() > 1 || channel == kNoIsochChannel) {
        raise<VelmorTarn::ETarnParamError>();
    }
    if (isClock()) {
        if (setIsochChannel(channel) != noErr) raise<VelmorTarn::ETarnCommsException>();
        return;
    }

    const UInt32 rate = source->getSampleRate();
    const UInt32 sequence = source->getSequenceNumber();
    const UInt32 subsequence = source->getSubsequenceNumber();
    const UInt32 dataType = source->getDataType();
    TarnTrace("CTarnPlug::ConnectDestination SeqNo %u SubSeqNo %u IsochChan %u\n", sequence, subsequence,
              channel);
    if (m_plugType == VelmorTarn::kPlugTypeAudio) setSampleRateForConnect(rate);

    OSStatus status = setSequenceNumber(sequence);
    if (status == noErr) status = setSubsequenceNumber(subsequence);
    if (status == noErr) {
        setDataType(dataType);
        status = setIsochChannel(channel);
    }
    if (!defer && status == noErr) {
        // Started on the transporter itself: the device's own running flag stays as connect left it.
        bool running = false;
        status = transporter()->IsRunning(true, &running);
        if (status == noErr && !running) status = transporter()->Start(true);
    }
    raiseOnStatus(status);
}

void CTarnPlug::disconnect(VelmorTarn::ITarnPlug* peer, bool defer) {
    if (peer == nullptr) {
        if (!m_isDst) raise<VelmorTarn::ETarnParamError>();
        disconnectDestination(nullptr, defer);
        return;
    }
    auto* other = dynamic_cast<CTarnPlug*>(peer);
    if (other == nullptr) raise<VelmorTarn::ETarnParamError>();

    CTarnDevice* const a = m_parentDevice;
    CTarnDevice* const b = other->m_parentDevice;
    const UInt32 aSrcRunning = a->m_srcRunning;
    const UInt32 aDstRunning = a->m_dstRunning;
    const UInt32 bSrcRunning = b->m_srcRunning;
    const UInt32 bDstRunning = b->m_dstRunning;

    a->stop(false);
    a->stop(true);
    b->stop(false);
    b->stop(true);

    CTarnPlug* const source = m_isDst ? other : this;
    CTarnPlug* const destination = m_isDst ? this : other;
    source->disconnectSource(destination, defer);
    destination->disconnectDestination(source, defer);

    // Both plugs forget each other before anything that may fail: a plug that still listed a peer which no
    // longer lists it would reach into that peer after it is deleted (a computer plug goes with its last
    // connection, or with its device). A device that cannot stop or take a new bus speed fails the
    // disconnection, but only after both counts are down and the computer's plug is gone.
    removePlugFromConnectionslist(other);
    other->removePlugFromConnectionslist(this);
    std::exception_ptr failure;
    for (auto [device, isDst] : {std::pair{a, m_isDst}, std::pair{b, !m_isDst}}) {
        try {
            device->decrementConnectionCount(isDst, defer);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }

    // A computer plug may dispose of itself here; from now on only the devices are used.
    const bool thisEmpty = m_connections.empty();
    const bool otherEmpty = other->m_connections.empty();
    if (thisEmpty) plugConnectionListEmpty();
    if (otherEmpty) other->plugConnectionListEmpty();
    if (failure) std::rethrow_exception(failure);

    if (aSrcRunning && a->m_srcConnectionCount) a->start(false);
    if (aDstRunning && a->m_dstConnectionCount) a->start(true);
    if (bSrcRunning && b->m_srcConnectionCount) b->start(false);
    if (bDstRunning && b->m_dstConnectionCount) b->start(true);
}

void CTarnPlug::disconnectSource(CTarnPlug*, bool) {}

void CTarnPlug::disconnectDestination(CTarnPlug*, bool defer) {
    if (defer || transporterOrNull() == nullptr) return;
    // Statuses are not looked at: the route is being taken down either way.
    if (isClock()) {
        setIsochChannel(kNoIsochChannel);
    } else {
        setSubsequenceNumber(kNoStreamNumber);
    }
}

void CTarnPlug::removePlugFromConnectionslist(VelmorTarn::ITarnPlug* peer) { std::erase(m_connections, peer); }

void CTarnPlug::disconnectAllPeerPlugs(bool defer) {
    while (!m_connections.empty()) {
        const bool lastConnection = m_connections.size() == 1;
        disconnect(m_connections.back(), defer);
        if (lastConnection) return;
    }
}

void CTarnPlug::letGoOfPeers() {
    std::vector<CTarnPlug*> peers;
    for (VelmorTarn::ITarnPlug* peer : m_connections) {
        auto* other = dynamic_cast<CTarnPlug*>(peer);
        if (other != nullptr && std::ranges::find(peers, other) == peers.end()) peers.push_back(other);
    }
    forgetConnectionsQuietly();
    for (CTarnPlug* other : peers) {
        if (other->m_connections.empty()) other->plugConnectionListEmpty();
    }
}

void CTarnPlug::plugConnectionListEmpty() {}
