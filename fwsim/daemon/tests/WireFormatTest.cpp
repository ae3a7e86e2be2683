/*
 * Checks the binary protocol at two levels: frames, which are a 16-byte header followed by a
 * payload, and the records carried in those payloads. Valid data goes through the encoder and back
 * through the decoder, and the result is compared with what went in. Broken data comes from small
 * helpers that assemble or patch bytes by hand, because the encoder refuses to write much of it.
 * Two tables of such inputs drive the parameterised refusal tests, which match part of the error
 * text as well as the failure, so a case refused for some other reason does not pass unnoticed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fwsim/daemon/Messages.h"

using namespace fwsim::wire;

namespace {

// Builds the 16 header bytes without the encoder, so the tests have an independent statement of
// the layout. Each number goes out lowest byte first: id 0x01020304 becomes 04 03 02 01. Nothing
// is validated, which lets the refusal table ask for impossible versions, types and lengths. The
// magic must have at least four characters, since four are read from it.
std::vector<UInt8> header(UInt16 version, UInt16 type, UInt32 id, UInt32 length, const char* magic = "TSIM") {
    std::vector<UInt8> out(magic, magic + 4);
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<UInt8>(version >> (8 * i)));
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<UInt8>(type >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<UInt8>(id >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<UInt8>(length >> (8 * i)));
    return out;
}

TEST(WireFrame, HeaderIsLittleEndianWithMagicVersionTypeIdAndLength) {
    const auto frame = encodeFrame(Message{MessageType::BusReset, 0x01020304, {0xAA, 0xBB}});
    // The type is written as the plain number 6, not through the enum, so renumbering the message
    // types fails here. The length 2 counts the payload alone, without the header.
    std::vector<UInt8> expected = header(kProtocolVersion, 6, 0x01020304, 2);
    expected.push_back(0xAA);
    expected.push_back(0xBB);
    EXPECT_EQ(frame, expected);
}

TEST(WireFrame, FramesSplitAnywhereComeOutWholeAndInOrder) {
    std::vector<UInt8> stream;
    for (UInt32 id = 1; id <= 3; ++id) {
        ResetEvent reset;
        reset.view.generation = id + 10;
        const auto frame = encodeFrame(Message{MessageType::ResetEvent, id, encode(reset)});
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // One byte at a time splits the header and payload at each possible place. Seventeen is one
    // more than the header, so the first chunk ends just inside a payload. The full size delivers
    // three frames in a single feed.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{17}, stream.size()}) {
        FrameDecoder decoder;
        std::vector<UInt32> generations;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            decoder.feed(stream.data() + at, std::min(chunk, stream.size() - at));
            Message message;
            // One feed may complete several frames, so the decoder is drained until it asks for
            // more. Taking a single message per feed would leave frames behind when the whole
            // stream arrives at once.
            while (decoder.next(message) == FrameDecoder::State::Ready) {
                generations.push_back(decode<ResetEvent>(message.payload).view.generation);
            }
        }
        EXPECT_EQ(generations, (std::vector<UInt32>{11, 12, 13})) << "chunks of " << chunk;
        EXPECT_EQ(decoder.buffered(), 0u);
    }
}

// One row of the header table. The name becomes part of the test's name, so it must be unique in
// the table and use only letters, digits and underscores. The reason is a fragment that the
// decoder's error text must contain.
struct BadHeader {
    const char* name;
    std::vector<UInt8> bytes;
    const char* reason;
};

class WireFrameRefusal : public testing::TestWithParam<BadHeader> {};

// Refusal has to be final: once a header is bad its length cannot be relied on, so there is no way
// to tell where the next frame would begin. The error text is read only after the state is
// confirmed, hence the ASSERT.
TEST_P(WireFrameRefusal, IsRefusedWithAReasonAndStaysRefused) {
    FrameDecoder decoder;
    decoder.feed(GetParam().bytes.data(), GetParam().bytes.size());
    Message message;
    ASSERT_EQ(decoder.next(message), FrameDecoder::State::Refused);
    EXPECT_NE(decoder.error().find(GetParam().reason), std::string::npos) << decoder.error();
    // A good frame afterwards does not bring the stream back.
    const auto good = encodeFrame(Message{MessageType::Subscribe, 1, {}});
    decoder.feed(good.data(), good.size());
    EXPECT_EQ(decoder.next(message), FrameDecoder::State::Refused);
}

// No row supplies payload bytes, so each refusal must come from the header alone, before a payload
// is waited for. The first row has only two bytes and must fail at the X instead of asking for
// more. The length 0xFFFFFFFF also guards against 32-bit wraparound: adding the 16 header bytes
// would give 15, which looks small.
INSTANTIATE_TEST_SUITE_P(
    Headers, WireFrameRefusal,
    testing::Values(BadHeader{"BadMagicSeenEarly", {'T', 'X'}, "bad magic"},
                    BadHeader{"WrongVersion", header(kProtocolVersion + 1, 1, 1, 0), "is not supported (this side speaks"},
                    BadHeader{"VersionZero", header(0, 1, 1, 0), "protocol version 0"},
                    BadHeader{"TypeZero", header(kProtocolVersion, 0, 1, 0), "unknown message type 0"},
                    BadHeader{"TypeBeyondTheLast", header(kProtocolVersion, kLastType + 1, 1, 0), "unknown message type"},
                    BadHeader{"Oversized", header(kProtocolVersion, 4, 1, kMaxPayload + 1), "beyond the limit"},
                    BadHeader{"HugeLength", header(kProtocolVersion, 4, 1, 0xFFFFFFFF), "beyond the limit"}),
    [](const testing::TestParamInfo<BadHeader>& param) { return std::string(param.param.name); });

TEST(WireFrame, AnIncompleteFrameWaitsForMore) {
    const auto frame = encodeFrame(Message{MessageType::Hello, 1, encode(Hello{"x"})});
    FrameDecoder decoder;
    // The header is complete and only the last payload byte is held back, so the decoder already
    // knows the length and must keep what it has until that byte arrives.
    decoder.feed(frame.data(), frame.size() - 1);
    Message message;
    EXPECT_EQ(decoder.next(message), FrameDecoder::State::NeedMore);
    decoder.feed(frame.data() + frame.size() - 1, 1);
    EXPECT_EQ(decoder.next(message), FrameDecoder::State::Ready);
}

// The writer visits the same field list as the reader, so a record the reader would refuse is not written.
TEST(WireMessages, ARecordBeyondItsFieldsBoundsIsNotEncoded) {
    TransactionRequest wide;
    // The first value that needs a 49th bit; the largest offset that fits is 0xFFFFFFFFFFFF.
    wide.offset = 1ull << 48;
    EXPECT_THROW(encode(wide), WireError);
    TransactionRequest kind;
    kind.kind = kLastTxKind + 1;
    EXPECT_THROW(encode(kind), WireError);
    PseudoSpaceMapRequest empty;
    empty.length = 0;
    EXPECT_THROW(encode(empty), WireError);
    BusView crowded;
    crowded.nodes.resize(kMaxBusNodes + 1);
    EXPECT_THROW(encode(crowded), WireError);
    ServiceCallRequest overlapping;
    overlapping.memory = {{0x1000, std::vector<UInt8>(kMaxRecordBytes)}, {0x2000, std::vector<UInt8>(kMaxRecordBytes)},
                          {0x3000, std::vector<UInt8>(kMaxRecordBytes)}, {0x4000, std::vector<UInt8>(kMaxRecordBytes)},
                          {0x5000, {1}}};
    EXPECT_THROW(encode(overlapping), WireError) << "more memory than one call carries";
}

// Every message type has an example payload written from its field list, and it decodes as its type's record.
TEST(WireMessages, EveryTypesExamplePayloadDecodesAndEncodesBackTheSame) {
    // The loop relies on the type numbers being contiguous. A type added at the end is covered
    // once kLastType moves, and it then needs an example payload and a name.
    for (UInt16 type = kFirstType; type <= kLastType; ++type) {
        const auto messageType = static_cast<MessageType>(type);
        const std::vector<UInt8> example = examplePayload(messageType);
        EXPECT_TRUE(payloadRoundTrips(messageType, example)) << messageTypeName(messageType);
    }
    EXPECT_STREQ(messageTypeName(static_cast<MessageType>(kLastType + 1)), "unknown");
}

// The limit is inclusive: exactly kMaxPayload bytes pass and one more throws. The accepted payload
// is all zeros and far from a real transaction, which shows that framing checks the size and
// leaves the content to the record decoders.
TEST(WireFrame, AnOversizedPayloadIsNotEncoded) {
    EXPECT_THROW(encodeFrame(Message{MessageType::Transaction, 1, std::vector<UInt8>(kMaxPayload + 1)}), WireError);
    EXPECT_NO_THROW(encodeFrame(Message{MessageType::Transaction, 1, std::vector<UInt8>(kMaxPayload)}));
}

TEST(WireMessages, EveryRecordSurvivesTheRoundTrip) {
    TransactionRequest tx;
    tx.controller = 1;
    tx.kind = 3;
    tx.destination = 0xFFC2;
    tx.offset = 0xFFFFF0000224ull;
    tx.generation = 9;
    tx.failOnReset = true;
    // A block exactly at the limit must still pass; one byte more belongs to the refusals.
    tx.data = std::vector<UInt8>(kMaxBlockBytes, 0x5A);
    tx.expected = 0x1122334455667788ull;
    tx.replacement = 0x8877665544332211ull;
    const auto back = decode<TransactionRequest>(encode(tx));
    EXPECT_EQ(back.destination, tx.destination);
    EXPECT_EQ(back.offset, tx.offset);
    EXPECT_TRUE(back.failOnReset);
    EXPECT_EQ(back.data, tx.data);
    EXPECT_EQ(back.expected, tx.expected);
    EXPECT_EQ(back.replacement, tx.replacement);

    // The second region sits at the very top of the address space: two bytes from 0xFFFFFFFE fill
    // 0xFFFFFFFE and 0xFFFFFFFF and end exactly at the 32-bit boundary. The refusal table has the
    // neighbouring case, two bytes from 0xFFFFFFFF. Values are given by position, so reordering
    // the record's fields changes what they mean here.
    ServiceCallRequest call{7, 12, 2, {1, 2, 3}, {9, 8, 7}, 4, 100, {{0x1000, {1, 2}}, {0xFFFFFFFE, {3, 4}}}};
    const auto callBack = decode<ServiceCallRequest>(encode(call));
    EXPECT_EQ(callBack.scalarsIn, call.scalarsIn);
    EXPECT_EQ(callBack.structIn, call.structIn);
    EXPECT_EQ(callBack.structOutCapacity, 100u);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(callBack.memory.size(), 2u);
    EXPECT_EQ(callBack.memory[1].address, 0xFFFFFFFEu);
    EXPECT_EQ(callBack.memory[1].bytes, (std::vector<UInt8>{3, 4}));

    AsyncReportEvent report{3, 0x7001, 0x7002, kIOReturnSuccess, {4, 0, 0, 0}, 1, {{0x1000, {0x90, 0x3C, 0x40}}}};
    const auto reportBack = decode<AsyncReportEvent>(encode(report));
    EXPECT_EQ(reportBack.reference, 1u);
    ASSERT_EQ(reportBack.memory.size(), 1u);
    EXPECT_EQ(reportBack.memory[0].bytes, report.memory[0].bytes);

    const auto info = decode<BusInfoReply>(encode(BusInfoReply{4, 0xFFC0, 0xFFC2, {1, 2, 3}}));
    EXPECT_EQ(info.selfIds, (std::vector<UInt32>{1, 2, 3}));
    EXPECT_EQ(info.resourceManagerId, 0xFFC2);
    EXPECT_EQ(decode<ErrorReply>(encode(ErrorReply{kIOReturnBadArgument, "why"})).text, "why");
    EXPECT_EQ(decode<Hello>(encode(Hello{"patchbay"})).client, "patchbay");

    const auto target = decode<FireWireTargetReply>(encode(FireWireTargetReply{true, 2, true, 0x4C7E1500000000B1ull, true}));
    EXPECT_EQ(target.controller, 2u);
    EXPECT_EQ(target.guid, 0x4C7E1500000000B1ull);
    EXPECT_TRUE(target.hasNode && target.localNode);
    EXPECT_EQ(decode<FireWireTargetQuery>(encode(FireWireTargetQuery{0x1234})).entry, 0x1234u);
    // The reset time needs more than 32 bits, so a narrowed field would come back as 0x3456789A.
    // The status has its top bit set, to show that the bit pattern survives the signed type.
    BusView view{7, 0xFFC0, 0xFFC2, 0x123456789Aull, static_cast<IOReturn>(0xE0008014), 41, {}};
    // Speed 3 is the highest that is accepted, as 4 is refused below. The second entry has a GUID
    // but no node id, which must survive as kNoNode.
    view.nodes = {{0x4C7E1500000000B1ull, 0xFFC1, 3, true}, {0x4C7E1500000000B2ull, kNoNode, 0, false}};
    const auto event = decode<ResetEvent>(encode(ResetEvent{1, view}));
    EXPECT_EQ(event.controller, 1u);
    EXPECT_EQ(event.view.generation, 7u);
    EXPECT_EQ(event.view.resourceManagerId, 0xFFC2);
    EXPECT_EQ(event.view.resetTimeUs, 0x123456789Aull);
    EXPECT_EQ(event.view.resetStatus, static_cast<IOReturn>(0xE0008014));
    EXPECT_EQ(event.view.resets, 41u);
    ASSERT_EQ(event.view.nodes.size(), 2u);
    EXPECT_EQ(event.view.nodes[0].nodeId, 0xFFC1);
    EXPECT_EQ(event.view.nodes[0].speed, 3);
    EXPECT_TRUE(event.view.nodes[0].heldByOtherClient);
    EXPECT_EQ(event.view.nodes[1].nodeId, kNoNode);

    TransactionRequest toNode;
    toNode.toNode = true;
    toNode.guid = 0x4C7E1500000000B2ull;
    const auto routed = decode<TransactionRequest>(encode(toNode));
    EXPECT_TRUE(routed.toNode);
    EXPECT_EQ(routed.guid, toNode.guid);
}

// Encodes a valid view with one node, then overwrites the speed in place, since the encoder checks
// the same bounds as the reader. Counting from the end works only while the node list is the
// view's last field and a node ends with its speed and a one-byte flag.
std::vector<UInt8> busViewWithSpeed(UInt8 speed) {
    BusView view;
    view.nodes = {NodeView{}};
    auto bytes = encode(view);
    bytes[bytes.size() - 2] = speed;  // the node's speed, before its last flag
    return bytes;
}

// One row of the payload table: bytes without a frame header, the type they are to be read as, and
// a fragment expected in the WireError text.
struct BadPayload {
    const char* name;
    MessageType type;
    std::vector<UInt8> payload;
    const char* reason;
};

std::vector<UInt8> withTail(std::vector<UInt8> bytes, std::initializer_list<UInt8> tail) {
    bytes.insert(bytes.end(), tail);
    return bytes;
}

// A transaction with those fields as they lie in the payload, whatever the encoder would allow.
std::vector<UInt8> transactionWith(UInt8 kind, UInt64 offset, UInt32 readLength) {
    // The chain must follow the record's field order and widths exactly. A field added to the
    // record has to be added here in the same place, or the later values slide into the wrong
    // fields and the case is refused for another reason.
    return PayloadWriter()
        .u32(0).u8(kind).u16(0).u8(0).u64(0)  // controller, kind, destination, to a node by GUID, the GUID
        .u64(offset).u32(0).u8(0).u32(0)      // offset, generation, fail on reset, quadlet
        .bytes({}, kMaxBlockBytes).u32(readLength).u64(0).u64(0)
        .take();
}

// A call asking for more scalars back than a call may carry (the encoder would refuse to write it).
std::vector<UInt8> callAskingFor(UInt32 scalars) {
    auto bytes = encode(ServiceCallRequest{});
    // The sum is 17, so bytes 17 to 20 hold the number of scalars wanted back. Empty lists take up
    // only their four-byte counts, which keeps this offset fixed.
    const std::size_t at = 4 + 4 + 1 + 4 + 4;  // connection, selector, kind, the empty scalar and record counts
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<UInt8>(scalars >> (8 * i));
    return bytes;
}

std::vector<UInt8> callWithMemory(std::vector<MemoryRegion> regions) {
    ServiceCallRequest call;
    auto bytes = encode(call);
    // This holds only while the region list is the last field of the call.
    bytes.resize(bytes.size() - 4);  // the region count of an empty list, written again below
    PayloadWriter tail;
    tail.u32(static_cast<UInt32>(regions.size()));
    // Each region is its address followed by counted bytes. The usual per-region bound still
    // applies, so the faults under test lie in the addresses, the number of regions or their
    // total.
    for (const MemoryRegion& region : regions) tail.u32(region.address).bytes(region.bytes, kMaxRecordBytes);
    const auto more = tail.take();
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// That many regions of that size, one after the other from 0x1000.
std::vector<MemoryRegion> regions(UInt32 count, UInt32 size) {
    std::vector<MemoryRegion> out;
    // The 16-byte gap keeps regions from overlapping, so only their number or total size can be at
    // fault. With size 1 they start at 0x1000, 0x1011 and 0x1022.
    for (UInt32 i = 0; i < count; ++i) out.push_back({0x1000 + i * (size + 0x10), std::vector<UInt8>(size, 1)});
    return out;
}

class WirePayloadRefusal : public testing::TestWithParam<BadPayload> {};

TEST_P(WirePayloadRefusal, IsRefusedNamingTheFault) {
    try {
        checkPayload(GetParam().type, GetParam().payload);
        // FAIL records the failure and returns without throwing a WireError, so the handler below
        // does not see it.
        FAIL() << "accepted";
    } catch (const WireError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
    }
}

// The rows keep faults apart. HugeCount and MoreNodesThanABusKnows announce too many items but
// supply none, and expecting the limit message means the count is checked before the items are
// read. The overlong text is written with a looser bound of 1000 so that the writer lets it
// through. In MemoryRegionsOverlap, 16 bytes from 0x1000 reach 0x100F, where the second region
// starts, so they share one byte. TooManyMemoryRegions uses one-byte regions to break the count,
// while the next row uses full ones to break the total.
INSTANTIATE_TEST_SUITE_P(
    Payloads, WirePayloadRefusal,
    testing::Values(
        BadPayload{"Empty", MessageType::BusReset, {}, "ends early"},
        BadPayload{"LeftOver", MessageType::BusReset, {0, 0, 0, 0, 1}, "left over"},
        BadPayload{"TextLongerThanItsBound", MessageType::Hello, PayloadWriter().text(std::string(kMaxNameLength + 1, 'x'), 1000).take(), "limit"},
        BadPayload{"CountBeyondTheBytes", MessageType::Hello, {10, 0, 0, 0, 'a'}, "ends early"},
        BadPayload{"HugeCount", MessageType::ServiceAnswer, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "limit"},
        BadPayload{"FlagNotZeroOrOne", MessageType::Welcome, {1, 0, 0, 0, 2, 0, 0, 0, 0}, "flag"},
        BadPayload{"UnknownTransactionKind", MessageType::Transaction, transactionWith(6, 0, 0), "transaction kind"},
        BadPayload{"OffsetWiderThan48Bits", MessageType::Transaction, transactionWith(0, 1ull << 48, 0), "48 bits"},
        BadPayload{"ReadBeyondTheBlockLimit", MessageType::Transaction, transactionWith(1, 0, kMaxBlockBytes + 1),
                   "beyond"},
        BadPayload{"UnknownService", MessageType::ServiceOpen, {0, 0, 0, 0, 2, 0, 0, 0, 0}, "service"},
        BadPayload{"AnswerBeyondTheLimits", MessageType::ServiceCall, callAskingFor(kMaxScalars + 1), "beyond"},
        BadPayload{"MemoryAtAddressZero", MessageType::ServiceCall, callWithMemory({{0, {1}}}), "at 0"},
        BadPayload{"MemoryBeyond32Bits", MessageType::ServiceCall, callWithMemory({{0xFFFFFFFF, {1, 2}}}),
                   "beyond 32 bits"},
        BadPayload{"MemoryRegionsOverlap", MessageType::ServiceCall,
                   callWithMemory({{0x1000, std::vector<UInt8>(16)}, {0x100F, {1}}}), "overlap"},
        BadPayload{"TooManyMemoryRegions", MessageType::ServiceCall, callWithMemory(regions(kMaxMemoryRegions + 1, 1)),
                   "memory regions"},
        BadPayload{"MoreMemoryThanOneCallCarries", MessageType::ServiceCall,
                   callWithMemory(regions(kMaxMemoryBytes / kMaxRecordBytes + 1, kMaxRecordBytes)), "more memory"},
        BadPayload{"SubscribeWithPayload", MessageType::Subscribe, {0}, "left over"},
        BadPayload{"SpeedBeyondS800", MessageType::BusViewAnswer, busViewWithSpeed(4), "speed"},
        BadPayload{"MoreNodesThanABusKnows", MessageType::ResetEvent,
                   PayloadWriter().u32(0).u32(1).u16(0).u16(0).u64(0).u32(0).u64(0).u32(kMaxBusNodes + 1).take(),
                   "limit"},
        BadPayload{"TargetFlagNotZeroOrOne", MessageType::FireWireTargetAnswer,
                   {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "flag"},
        BadPayload{"BusViewCutShort", MessageType::BusView, {0, 0, 3}, "ends early"},
        BadPayload{"TrailingByteAfterAValidRecord", MessageType::ServiceClose,
                   withTail(encode(ServiceCloseRequest{1}), {0}), "left over"}),
    [](const testing::TestParamInfo<BadPayload>& param) { return std::string(param.param.name); });

}  // namespace
