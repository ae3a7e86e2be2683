// The chain of command: commands and keys climb from the target to the first commander that handles them; the
// target's chain is on duty; broadcasts and periodicals reach who asked for them.
#include <string>
#include <vector>

#include "LBroadcaster.h"
#include "LPeriodical.h"
#include "PPTestSupport.h"

namespace {

using pptest::PPTest;

// Obeys one command and handles one key; records what reached it.
class RecordingCommander : public LCommander {
public:
    RecordingCommander(LCommander* super, CommandT obeys, UInt8 key, std::vector<std::string>* log, std::string name)
        : LCommander(super), mObeys(obeys), mKey(key), mLog(log), mName(std::move(name)) {}

    // The name is logged before the answer, so a commander that refuses still leaves its entry;
    // false is what lets ProcessCommand go on to the super commander.
    bool ObeyCommand(CommandT command, void*) override {
        mLog->push_back(mName + " cmd " + std::to_string(command));
        return command == mObeys;
    }
    // A key other than the commander's own falls to the base class, whose answer is returned. The
    // test with 'x' expects one entry per commander, so the climb must not ask the same one twice.
    bool HandleKeyPress(const EventRecord& event) override {
        mLog->push_back(mName + " key " + std::to_string(event.message & charCodeMask));
        return (event.message & charCodeMask) == mKey || LCommander::HandleKeyPress(event);
    }
    // For its own command only enabled is written; mark and name stay as the caller set them.
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override {
        if (command == mObeys) {
            enabled = true;
            return;
        }
        LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
    }

private:
    CommandT mObeys;
    UInt8 mKey;
    std::vector<std::string>* mLog;
    std::string mName;
};

class CommanderTest : public PPTest {
protected:
    // Builds one tree with two branches: top over middle over target, and top over other. The log
    // is emptied last, so a test sees only what its own calls cause.
    void SetUp() override {
        PPTest::SetUp();
        top = new RecordingCommander(nullptr, cmd_Quit, 'q', &log, "top");
        middle = new RecordingCommander(top, cmd_Save, 's', &log, "middle");
        target = new RecordingCommander(middle, cmd_Paste, 'p', &log, "target");
        other = new RecordingCommander(top, cmd_Clear, 'c', &log, "other");
        LCommander::SwitchTarget(target);
        log.clear();
    }
    void TearDown() override {
        // Only the root is deleted; the commanders below it go with their super commander. The log
        // they write to is a member of the fixture and still exists here.
        delete top;
        PPTest::TearDown();
    }

    std::vector<std::string> log;
    LCommander* top = nullptr;
    LCommander* middle = nullptr;
    LCommander* target = nullptr;
    LCommander* other = nullptr;
};

TEST_F(CommanderTest, CommandClimbsToTheFirstCommanderThatObeysIt) {
    EXPECT_TRUE(LCommander::GetTarget()->ProcessCommand(cmd_Save));
    // Middle obeys 5, so the climb stops there and top has no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"target cmd 5", "middle cmd 5"}));
    log.clear();
    EXPECT_TRUE(LCommander::GetTarget()->ProcessCommand(cmd_Quit));
    EXPECT_EQ(log.size(), 3u);
    log.clear();
    // The sibling's command is never seen by the target's chain.
    EXPECT_FALSE(LCommander::GetTarget()->ProcessCommand(cmd_Clear));
    EXPECT_EQ(log, (std::vector<std::string>{"target cmd 15", "middle cmd 15", "top cmd 15"}));
}

TEST_F(CommanderTest, KeysPassUpTheChain) {
    EXPECT_TRUE(target->ProcessKeyPress(pptest::KeyEvent('s')));
    EXPECT_EQ(log, (std::vector<std::string>{"target key 115", "middle key 115"}));
    log.clear();
    EXPECT_FALSE(target->ProcessKeyPress(pptest::KeyEvent('x')));
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(CommanderTest, CommandStatusComesFromTheCommanderThatKnowsIt) {
    bool enabled = false;
    bool usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    target->ProcessCommandStatus(cmd_Quit, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled);
    // enabled is still true from the call before, so false here proves that the climb wrote it and
    // did not merely leave it alone.
    target->ProcessCommandStatus(cmd_Clear, enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled);
}

TEST_F(CommanderTest, TargetChainIsOnDutyAndSwitchingMovesDuty) {
    EXPECT_TRUE(target->IsOnDuty());
    EXPECT_TRUE(middle->IsOnDuty());
    EXPECT_TRUE(top->IsOnDuty());
    EXPECT_FALSE(other->IsOnDuty());
    EXPECT_TRUE(LCommander::sUpdateCommandStatus);
    // top is the super commander of both branches and so stays on duty, while middle and target
    // leave and other enters.
    LCommander::SwitchTarget(other);
    EXPECT_FALSE(target->IsOnDuty());
    EXPECT_FALSE(middle->IsOnDuty());
    EXPECT_TRUE(top->IsOnDuty());
    EXPECT_TRUE(other->IsOnDuty());
    // A target that goes away hands the target to its super commander.
    delete other;
    EXPECT_EQ(LCommander::GetTarget(), top);
}

class Ear : public LListener {
public:
    // param is kept as a bare pointer and only compared later: after msg_BroadcasterDied it may
    // point to a deleted object.
    void ListenToMessage(MessageT message, void* param) override { heard.push_back({message, param}); }
    std::vector<std::pair<MessageT, void*>> heard;
};

TEST_F(PPTest, BroadcastsReachListeningListenersAndDeathIsAnnounced) {
    Ear first;
    Ear second;
    auto* broadcaster = new LBroadcaster;
    broadcaster->AddListener(&first);
    broadcaster->AddListener(&second);
    broadcaster->AddListener(&first);  // once only
    int value = 7;
    broadcaster->BroadcastMessage(1000, &value);
    second.StopListening();
    broadcaster->BroadcastMessage(1001);
    // second must listen again before the delete, or it would miss the death message. It hears
    // 1000 and the death, two in all; first hears 1001 as well, three.
    second.StartListening();
    delete broadcaster;
    ASSERT_EQ(first.heard.size(), 3u);
    EXPECT_EQ(first.heard[0].second, &value);
    EXPECT_EQ(first.heard[1].first, 1001);
    EXPECT_EQ(first.heard[2].first, msg_BroadcasterDied);
    EXPECT_EQ(first.heard[2].second, broadcaster);
    ASSERT_EQ(second.heard.size(), 2u);
    EXPECT_EQ(second.heard[1].first, msg_BroadcasterDied);
}

TEST_F(PPTest, ListenerThatGoesAwayIsForgotten) {
    LBroadcaster broadcaster;
    {
        // The ear dies before the broadcaster, so its destructor has to take it off the
        // broadcaster's list.
        Ear gone;
        broadcaster.AddListener(&gone);
    }
    broadcaster.BroadcastMessage(5);  // reaches nobody, touches nothing freed
    SUCCEED();
}

class Counter : public LPeriodical {
public:
    explicit Counter(LPeriodical** victim = nullptr) : mVictim(victim) {}
    // Deletes the victim from inside its own turn, while DevoteTimeToRepeaters is still going
    // through the periodicals. Nulling the test's pointer shows that it happened and keeps a later
    // turn from deleting twice.
    void SpendTime(const EventRecord&) override {
        ++count;
        if (mVictim != nullptr && *mVictim != nullptr) {
            delete *mVictim;
            *mVictim = nullptr;
        }
    }
    int count = 0;

private:
    LPeriodical** mVictim;
};

TEST_F(PPTest, PeriodicalsGetTimeWhileStartedEvenWhenOneDeletesAnother) {
    LPeriodical* victim = new Counter;
    Counter killer(&victim);
    Counter idler;
    killer.StartRepeating();
    victim->StartRepeating();
    idler.StartIdling();
    const EventRecord null{};
    LPeriodical::DevoteTimeToRepeaters(null);
    EXPECT_EQ(killer.count, 1);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(idler.count, 0);
    LPeriodical::DevoteTimeToIdlers(null);
    // Stopped after one turn, the idler gets nothing from the second call and its count stays at
    // 1.
    idler.StopIdling();
    LPeriodical::DevoteTimeToIdlers(null);
    EXPECT_EQ(idler.count, 1);
    killer.StopRepeating();
}

}  // namespace
