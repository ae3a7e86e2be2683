// What a failed load tells, laid out: the message holds every heading, the names that fit whole with a true count of
// the rest, the words where it holds them whole, and its last line; the explanation holds, each whole or not at all,
// what the message does not, every cause among it, and says where the whole account is when it cannot hold it all;
// the file keeps every name, word and cause. No word is ever cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplyFailureAccount.h"
#include "ExchangeMessages.h"
#include "FileText.h"
#include "HandOffFolder.h"
#include "PatchbayMessages.h"
#include "TarnMessageBox.h"
#include "TarnTestEnvironment.h"

namespace {

using namespace exchange_messages;

const std::string kEllipsis = "\xE2\x80\xA6";

// n devices of a 30-byte name each, as their boxes name them, and their causes with their GUIDs.
AccountPart NotPutBack(int n) {
    AccountPart part{TarnMessageText(kNotPutBack), {}, {}, {}};
    for (int i = 1; i <= n; ++i) {
        const std::string name = "Rack " + std::to_string(i) + " stage left monitor mixer";
        part.names.push_back(name);
        part.causes.push_back(name + " (GUID 4c7e15000000000" + std::to_string(i) + "): it is no longer on the bus");
    }
    return part;
}

struct Case {
    const char* name;
    int devicesLeftOut;
    const char* loadWords;
    // What the message counts as not shown; whether the explanation names the file.
    int notShown;
    bool namesTheFile;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AFailedLoadsAccount : public TarnTestEnvironment, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(RegisterPatchbayMessages()); }
    FailureAccount Account() const {
        FailureAccount account;
        account.parts.push_back({TarnMessageText(kLoadFailed), {}, GetParam().loadWords, {}});
        if (GetParam().devicesLeftOut > 0) account.parts.push_back(NotPutBack(GetParam().devicesLeftOut));
        account.parts.push_back({TarnMessageText(kHoldsPartOfBefore), {}, {}, {}});
        return account;
    }
};

TEST_P(AFailedLoadsAccount, CutsNoWordCountsTrulyAndKeepsEveryCause) {
    const FailureAccount account = Account();
    const AccountShown shown = ShowAccount(account, true);
    EXPECT_LE(TarnAlertLength(shown.message), kTarnAlertCharacters);
    EXPECT_LE(TarnAlertLength(shown.explanation), kTarnAlertCharacters);
    EXPECT_EQ(shown.message.find(kEllipsis), std::string::npos) << shown.message;
    EXPECT_EQ(shown.explanation.find(kEllipsis), std::string::npos) << shown.explanation;
    // Its last line always shows.
    const std::string last = "\r" + account.parts.back().heading;
    EXPECT_EQ(shown.message.substr(shown.message.size() - last.size()), last) << shown.message;
    // The names shown and the count of the rest make every device.
    if (GetParam().notShown > 0) {
        std::string more = TarnMessageText(115);
        more.replace(more.find("^0"), 2, std::to_string(GetParam().notShown));
        EXPECT_NE(shown.message.find("\r" + more + "\r"), std::string::npos) << shown.message;
    }
    int named = 0;
    for (const std::string& name : NotPutBack(GetParam().devicesLeftOut).names) {
        named += shown.message.find("\r" + name + "\r") != std::string::npos;
    }
    EXPECT_EQ(named + GetParam().notShown, GetParam().devicesLeftOut) << shown.message;
    // The words show whole, in the message or below it.
    EXPECT_NE((shown.message + "\r" + shown.explanation).find(GetParam().loadWords), std::string::npos);
    const std::string file = TarnMessageText(kWholeAccountInFile);
    EXPECT_EQ(shown.explanation.find(file) != std::string::npos, GetParam().namesTheFile) << shown.explanation;
    // The whole account has every cause.
    const std::string whole = WholeAccount(account);
    for (const std::string& cause : NotPutBack(GetParam().devicesLeftOut).causes) {
        EXPECT_NE(whole.find(cause + "\n"), std::string::npos) << cause;
    }
}

const Case kCases[] = {
    {"OneDeviceLeftOut", 1, "Unabled to communicate with device.", 0, false},
    {"TwoDevicesLeftOut", 2, "Unabled to communicate with device.", 0, false},
    {"FiveDevicesOfLongNamesLeftOut", 5, "Unabled to communicate with device.", 3, true},
    {"NoneLeftOutAndLongWords", 0,
     "Device 'Tarn Test Node'\n The sampling rate (Sample Rate) setting differs from that specified on the "
     "device.\n Set the sampling rate correctly. Device 'Tarn Test Node' again, with words past what the message "
     "holds beside its headings.",
     0, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, AFailedLoadsAccount, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The account is kept whole in the hand-off folder, replacing what an earlier one left.
class TheKeptAccount : public TarnTestEnvironment {};

TEST_F(TheKeptAccount, IsTheWholeAccountInTheHandOffFolder) {
    ASSERT_TRUE(RegisterPatchbayMessages());
    HandOffFolder folder;
    ASSERT_EQ(LocateHandOffFolder(folder), noErr);
    FailureAccount account;
    account.parts.push_back(NotPutBack(5));
    ASSERT_TRUE(KeepAccount(folder, account));
    EXPECT_EQ(fileText(home() + "/Tarn/applyfailure.txt"), WholeAccount(account));
    account.parts.front() = NotPutBack(1);
    ASSERT_TRUE(KeepAccount(folder, account));
    EXPECT_EQ(fileText(home() + "/Tarn/applyfailure.txt"), WholeAccount(account));
}

}  // namespace
