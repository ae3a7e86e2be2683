// libFuzzer target for the simulator daemon's decoder: the input is a byte stream as it arrives on the socket.
// The first byte sets the size of the chunks the stream is fed in (1-256 bytes), so frames split anywhere. Every
// frame the decoder hands out has its payload decoded as its type's record; a payload that decodes must encode
// back to the very same bytes (the decoder accepts nothing the encoder would not write). A refused stream stays
// refused. The sanitizers watch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fwsim/daemon/Messages.h"

using namespace fwsim::wire;

namespace {

template <typename T>
void roundTrip(const std::vector<UInt8>& payload) {
    const T value = decode<T>(payload);
    if (encode(value) != payload) std::abort();
}

void check(const Message& message) {
    try {
        switch (message.type) {
        case MessageType::Hello: return roundTrip<Hello>(message.payload);
        case MessageType::Welcome: return roundTrip<Welcome>(message.payload);
        case MessageType::Error: return roundTrip<ErrorReply>(message.payload);
        case MessageType::Transaction: return roundTrip<TransactionRequest>(message.payload);
        case MessageType::TransactionAnswer: return roundTrip<TransactionReply>(message.payload);
        case MessageType::BusReset:
        case MessageType::BusInfo: return roundTrip<ControllerRequest>(message.payload);
        case MessageType::BusInfoAnswer: return roundTrip<BusInfoReply>(message.payload);
        case MessageType::Subscribe: return checkPayload(message.type, message.payload);
        case MessageType::ResetEvent: return roundTrip<ResetEvent>(message.payload);
        case MessageType::ServiceOpen: return roundTrip<ServiceOpenRequest>(message.payload);
        case MessageType::ServiceOpened: return roundTrip<ServiceOpenedReply>(message.payload);
        case MessageType::ServiceCall: return roundTrip<ServiceCallRequest>(message.payload);
        case MessageType::ServiceAnswer: return roundTrip<ServiceCallReply>(message.payload);
        case MessageType::ServiceClose: return roundTrip<ServiceCloseRequest>(message.payload);
        case MessageType::AdvanceTime: return roundTrip<AdvanceTimeRequest>(message.payload);
        case MessageType::Done: return roundTrip<DoneReply>(message.payload);
        case MessageType::ServicePort: return roundTrip<ServicePortRequest>(message.payload);
        case MessageType::AsyncReport: return roundTrip<AsyncReportEvent>(message.payload);
        case MessageType::RegistryMatching: return roundTrip<RegistryNameQuery>(message.payload);
        case MessageType::RegistryEntries: return roundTrip<RegistryEntriesReply>(message.payload);
        case MessageType::RegistryClassChain:
        case MessageType::RegistryParent:
        case MessageType::RegistryChildren:
        case MessageType::RegistryProperty:
        case MessageType::RegistryInterest: return roundTrip<RegistryEntryQuery>(message.payload);
        case MessageType::RegistryTexts: return roundTrip<RegistryTextsReply>(message.payload);
        case MessageType::RegistryPropertyAnswer: return roundTrip<RegistryPropertyReply>(message.payload);
        case MessageType::InterestEvent: return roundTrip<InterestEventMessage>(message.payload);
        case MessageType::PseudoSpaceMap: return roundTrip<PseudoSpaceMapRequest>(message.payload);
        case MessageType::PseudoSpaceMapped: return roundTrip<PseudoSpaceMappedReply>(message.payload);
        case MessageType::PseudoSpaceUnmap: return roundTrip<PseudoSpaceUnmapRequest>(message.payload);
        case MessageType::PseudoSpaceWrite: return roundTrip<PseudoSpaceWriteEvent>(message.payload);
        case MessageType::FireWireTarget: return roundTrip<FireWireTargetQuery>(message.payload);
        case MessageType::FireWireTargetAnswer: return roundTrip<FireWireTargetReply>(message.payload);
        case MessageType::NodeState: return roundTrip<NodeStateRequest>(message.payload);
        case MessageType::NodeStateAnswer: return roundTrip<NodeStateReply>(message.payload);
        }
        std::abort();  // the decoder handed out a type it should have refused
    } catch (const WireError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    FrameDecoder decoder;
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t n = size - at < chunk ? size - at : chunk;
        decoder.feed(data + at, n);
        Message message;
        for (;;) {
            const FrameDecoder::State state = decoder.next(message);
            if (state == FrameDecoder::State::Ready) {
                if (message.payload.size() > kMaxPayload) std::abort();
                check(message);
                continue;
            }
            if (state == FrameDecoder::State::Refused && (decoder.error().empty() || !decoder.refused())) std::abort();
            break;
        }
    }
    return 0;
}
