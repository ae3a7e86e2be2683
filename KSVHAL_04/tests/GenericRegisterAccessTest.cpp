// The nine register operations as the device sees them: transient answers retried 3 ms apart on virtual time,
// blocks in pieces of the device's payload or of 48 bytes, a refused piece finished in quadlets.
#include <functional>
#include <string>
#include <vector>

#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Adds nothing to the fixture. Each test calls start() itself, because the device's max_rec and
// largest accepted block have to be chosen before the transporter talks to it.
class RegisterAccess : public KsvTransporterFixture {};

// Each register is named twice: the window offset is what the simulated device takes when an
// answer is queued, the full address is what the transporter is given and what the log records.
constexpr UInt32 kIdentifyWindow = ksv_at::ncWindow(ksv::kIdentify);
constexpr UInt64 kIdentifyAddress = ksv_at::nc(ksv::kIdentify);
constexpr UInt32 kEnablerWindow = ksv_at::ncWindow(ksv::kEnablerAddress);
constexpr UInt64 kEnablerAddress = ksv_at::nc(ksv::kEnablerAddress);

}  // namespace

TEST_F(RegisterAccess, TransientAnswersAreRetried3MsApartUpTo20Attempts) {
    struct Case {
        const char* what;
        OSStatus answer;
        // How many answers in a row carry the error; after them the device answers normally.
        UInt32 times;
        OSStatus result;
        UInt64 waitedMs;
        std::function<OSStatus(CGenericTransporter&)> op;
        LoggedTransaction sent;
    };
    // The operations below capture these by reference, so they must outlive the table. Only
    // status, time and traffic are checked here, not the values read.
    UInt32 value = 0;
    UInt32 old32 = 0;
    UInt64 old64 = 0;
    const Case cases[] = {
        {"read, 19 busy then ready", kFWBusyErr, 19, noErr, 19 * 3,
         [&](CGenericTransporter& t) { return t.ReadQuadletWithRetry(kIdentifyAddress, &value); },
         readQuadlet(kIdentifyAddress)},
        {"write, 20 bus resets", kIOFireWireBusReset, 20, kIOFireWireBusReset, 20 * 3,
         [&](CGenericTransporter& t) { return t.WriteQuadletWithRetry(kIdentifyAddress, 7); },
         writeQuadlet(kIdentifyAddress, 7)},
        {"write, 19 timeouts then done", kIOReturnTimeout, 19, noErr, 19 * 3,
         [&](CGenericTransporter& t) { return t.WriteQuadletWithRetry(kIdentifyAddress, 7); },
         writeQuadlet(kIdentifyAddress, 7)},
        {"read, another error at once", ioErr, 1, ioErr, 0,
         [&](CGenericTransporter& t) { return t.ReadQuadletWithRetry(kIdentifyAddress, &value); },
         readQuadlet(kIdentifyAddress)},
        {"32-bit swap, 20 busy", kFWBusyErr, 20, kFWBusyErr, 20 * 3,
         [&](CGenericTransporter& t) { return t.CompareAndSwapWithRetry(kIdentifyAddress, 0u, 1u, &old32); },
         lock(kIdentifyAddress, 0, 1)},
        {"64-bit swap, 3 bus resets then done", kIOFireWireBusReset, 3, noErr, 3 * 3,
         [&](CGenericTransporter& t) {
             // Swapping the free value for itself leaves the register unchanged, so the case tests
             // the retries alone.
             return t.CompareAndSwapWithRetry(kEnablerAddress, ksv::kFreeEnablerAddress, ksv::kFreeEnablerAddress,
                                              &old64);
         },
         lock64(kEnablerAddress, ksv::kFreeEnablerAddress, ksv::kFreeEnablerAddress)},
    };
    for (const Case& c : cases) {
        // A fresh start per case, since the whole log is compared and must hold this operation's
        // transactions only.
        start();
        const UInt32 at = c.sent.offset == kEnablerAddress ? kEnablerWindow : kIdentifyWindow;
        dev().answerNext(c.answer, c.times, at);
        const UInt64 from = platform::Clock::nowMs();
        EXPECT_EQ(c.op(t()), c.result) << c.what;
        // A wait follows each transient failure, even the last one: 20 failures take 60 ms, 19
        // failures and a success 57 ms. An error that is not transient costs no wait.
        EXPECT_EQ(msSince(from), c.waitedMs) << c.what;
        // Success needs one transaction beyond the failures (19 busy answers make 20 attempts).
        // Otherwise the failures are all the attempts: 20 at the limit, 1 for ioErr.
        const UInt32 attempts = c.result == noErr ? c.times + 1 : c.times;
        EXPECT_EQ(dev().log(), TransactionLog(attempts, c.sent)) << c.what;
    }
}

TEST_F(RegisterAccess, SwapsReturnWhatTheDeviceHeld) {
    start();
    UInt64 previous = 0;
    // The expected value 0x1234 does not match, so the register stays as it was and the call still
    // gives noErr. A caller learns whether the swap took effect only by comparing the returned
    // previous value.
    EXPECT_EQ(t().CompareAndSwapWithRetry(kEnablerAddress, UInt64{0x1234}, UInt64{0x5678}, &previous), noErr);
    EXPECT_EQ(previous, ksv::kFreeEnablerAddress);
    EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);
}

namespace {

// Consecutive byte values make a misplaced or repeated piece show up in a comparison. They wrap
// after 255.
std::vector<UInt8> counting(UInt32 length, UInt8 first = 0) {
    std::vector<UInt8> bytes(length);
    for (UInt32 i = 0; i < length; ++i) bytes[i] = static_cast<UInt8>(first + i);
    return bytes;
}

// 100 bytes of node-application space, where the device keeps plain memory.
constexpr UInt32 kAppWindow = ksv::kSpaces[ksv::kNodeApplicationSpace].offset;
constexpr UInt64 kApp = ksv::kWindowBase + kAppWindow;

}  // namespace

TEST_F(RegisterAccess, BlockReadsGoInPiecesOfTheDevicesPayloadOrOf48Bytes) {
    // max_rec 5: 64-byte payloads.
    start(KsvDevice{.maxRec = 5});
    dev().setBytes(kAppWindow, counting(100));
    std::vector<UInt8> buffer(100);
    // Passes the length in and brings the count moved back, so it is set again before each further
    // transfer.
    UInt32 size = 100;
    EXPECT_EQ(t().ReadBlockWithRetry(kApp, &size, buffer.data()), noErr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(buffer, counting(100));
    EXPECT_EQ(dev().log(), (TransactionLog{readBlock(kApp, 64), readBlock(kApp + 64, 36)}));

    dev().clearLog();
    size = 100;
    // This variant keeps to 48 bytes although the device allows 64: 100 splits into 48, 48 and 4.
    EXPECT_EQ(t().ReadBlockWithRetryS(kApp, &size, buffer.data()), noErr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(dev().log(), (TransactionLog{readBlock(kApp, 48), readBlock(kApp + 48, 48), readBlock(kApp + 96, 4)}));

    dev().clearLog();
    size = 100;
    EXPECT_EQ(t().WriteBlockWithRetry(kApp, &size, counting(100, 7).data()), noErr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(dev().bytes(kAppWindow, 100), counting(100, 7));
    // The second piece must continue in the source at byte 64, whose value is 7 + 64 = 71.
    EXPECT_EQ(dev().log(),
              (TransactionLog{writeBlock(kApp, counting(64, 7)), writeBlock(kApp + 64, counting(36, 71))}));
}

TEST_F(RegisterAccess, ABlockOfNoBytesSendsNothing) {
    start();
    UInt8 byte = 0;
    UInt32 size = 0;
    EXPECT_EQ(t().ReadBlockWithRetry(kApp, &size, &byte), noErr);
    // Relies on the read having left size at 0.
    EXPECT_EQ(t().WriteBlockWithRetry(kApp, &size, &byte), noErr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(RegisterAccess, ARefusedBlockIsFinishedInQuadlets) {
    // The device takes blocks of 32 bytes at most although its max_rec allows 64.
    start(KsvDevice{.maxRec = 5, .largestAcceptedBlock = 32});
    dev().setBytes(kAppWindow, counting(100));
    std::vector<UInt8> buffer(100);
    UInt32 size = 100;
    EXPECT_EQ(t().ReadBlockWithRetry(kApp, &size, buffer.data()), noErr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(buffer, counting(100));
    TransactionLog expected{readBlock(kApp, 64)};
    // The refused piece moved nothing, so the quadlets begin at offset 0 again. They carry on to
    // the end without trying a larger block: 25 reads after the refused one.
    for (UInt32 at = 0; at < 100; at += 4) expected.push_back(readBlock(kApp + at, 4));
    EXPECT_EQ(dev().log(), expected);
}

TEST_F(RegisterAccess, AQuadletThatFailsAfterTheFallBackEndsTheTransferWithTheCountMoved) {
    start(KsvDevice{.maxRec = 5, .largestAcceptedBlock = 32});
    // Queued for offset 8, so the refused 64-byte read at offset 0 does not use it up. Quadlets 0
    // and 4 succeed, the third meets the error, and 8 bytes have moved.
    dev().answerNext(ioErr, 1, kAppWindow + 8);
    std::vector<UInt8> buffer(100);
    UInt32 size = 100;
    EXPECT_EQ(t().ReadBlockWithRetry(kApp, &size, buffer.data()), ioErr);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(dev().log(), (TransactionLog{readBlock(kApp, 64), readBlock(kApp, 4), readBlock(kApp + 4, 4),
                                           readBlock(kApp + 8, 4)}));
}

TEST_F(RegisterAccess, OnlyASingleQuadletPieceIsRetried) {
    start(KsvDevice{.maxRec = 5});
    // An 8-byte piece answered busy is not repeated; its quadlets are, each with the full retry.
    dev().answerNext(kFWBusyErr, 1, kAppWindow);
    // Queued behind the first answer at the same offset: the 8-byte piece takes one busy answer,
    // the first quadlet the other two.
    dev().answerNext(kFWBusyErr, 2, kAppWindow);
    std::vector<UInt8> buffer(8);
    UInt32 size = 8;
    const UInt64 from = platform::Clock::nowMs();
    EXPECT_EQ(t().ReadBlockWithRetry(kApp, &size, buffer.data()), noErr);
    EXPECT_EQ(size, 8u);
    // Only the quadlet's two busy answers cost a wait; falling back from the piece costs none.
    EXPECT_EQ(msSince(from), 2u * 3);
    EXPECT_EQ(dev().log(), (TransactionLog{readBlock(kApp, 8), readBlock(kApp, 4), readBlock(kApp, 4),
                                           readBlock(kApp, 4), readBlock(kApp + 4, 4)}));
}

TEST_F(RegisterAccess, APieceThatMovesNoBytesEndsTheReadWithMinus19) {
    start(KsvDevice{.maxRec = 5});
    // The first 64 bytes arrive, then the second piece succeeds with a count of 0. Repeating it
    // could go on without progress, so the read ends with an error and reports the 64 bytes moved.
    dev().shortTransferNext(kAppWindow + 64, 0);
    std::vector<UInt8> buffer(100);
    UInt32 size = 100;
    EXPECT_EQ(t().ReadBlockWithRetry(kApp, &size, buffer.data()), -19);
    EXPECT_EQ(size, 64u);
}
