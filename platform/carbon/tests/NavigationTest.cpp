/*
 * Runs save, open and save-changes dialogs without a person: each test queues an answer, runs the
 * dialog, then checks the status, the user action, the reply and the question that was asked. Save
 * sheets report through SheetLog, whose callback reads the reply during the user-action message
 * and normally disposes of the dialog on terminate. The other dialogs have no callback and are
 * queried after the run. Queued answers and recorded questions are shared global state, so they
 * are reset around each test and between loop passes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Answerer.h"
#include "Navigation.h"
#include "TarnTestRoot.h"

namespace {

std::string pathOf(const FSRef& ref) {
    UInt8 buffer[1024];
    return FSRefMakePath(&ref, buffer, sizeof buffer) == noErr ? reinterpret_cast<char*>(buffer) : "<none>";
}

std::string textOf(CFStringRef s) {
    char buffer[256];
    return s != nullptr && CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<null>";
}

// What a document's save sheet sees through its event callback.
struct SheetLog {
    std::vector<NavEventCallbackMessage> messages;
    NavUserAction action = kNavUserActionNone;
    // Starts at a value that is neither noErr nor an error the tests expect, so a callback that
    // never reached the user action can't pass for one that did.
    OSStatus replyStatus = 1;
    std::string folder;
    std::string name;
    std::string dialogName;  // the dialog's own name field at the user's action
    bool replacing = false;
    // When true, the dialog handle is dead once NavDialogRun returns, so a test that needs it
    // afterwards must clear this first.
    bool disposedOnTerminate = true;

    static void callback(NavEventCallbackMessage selector, NavCBRecPtr parms, void* data) {
        auto* log = static_cast<SheetLog*>(data);
        log->messages.push_back(selector);
        if (selector == kNavCBUserAction) {
            log->action = parms->userAction;
            // Read before the reply is requested and kept apart from it, because the name remains
            // available even when the reply fails.
            log->dialogName = textOf(NavDialogGetSaveFileName(parms->context));
            NavReplyRecord reply;
            log->replyStatus = NavDialogGetReply(parms->context, &reply);
            // The reply's fields are read, and the reply disposed of, only on success. Otherwise
            // folder and name stay empty.
            if (log->replyStatus == noErr) {
                FSRef ref{};
                AEKeyword key = 0;
                DescType type = 0;
                Size size = 0;
                // Descriptor list items count from 1. For a save the item is the destination
                // folder, and the file name comes separately in saveFileName.
                if (AEGetNthPtr(&reply.selection, 1, typeFSRef, &key, &type, &ref, sizeof ref, &size) == noErr)
                    log->folder = pathOf(ref);
                log->name = textOf(reply.saveFileName);
                log->replacing = reply.replacing;
                NavDisposeReply(&reply);
            }
        } else if (selector == kNavCBTerminate && log->disposedOnTerminate) {
            NavDialogDispose(parms->context);
        }
    }
};

class Navigation : public testing::Test {
protected:
    // Reset on both sides, so neither a leftover answer nor an old question passes from one test
    // to another.
    void SetUp() override { platform::answerer::reset(); }
    void TearDown() override { platform::answerer::reset(); }

    // A put-file sheet as the patchbay document makes one.
    NavDialogRef putFileSheet(SheetLog& log) {
        NavDialogCreationOptions options;
        EXPECT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
        // The name is left out of the options and set on the finished dialog below, so the tests
        // cover that route.
        options.saveFileName = nullptr;
        options.clientName = CFSTR("Untitled");
        options.modality = kWindowModalityWindowModal;
        options.optionFlags |= kNavSupportPackages;
        NavDialogRef dialog = nullptr;
        // The dialog keeps the address of log for its callback, so the log must outlive the
        // dialog.
        EXPECT_EQ(NavCreatePutFileDialog(&options, 0x54455854, 0x2A2A2A2A, NewNavEventUPP(SheetLog::callback), &log,
                                         &dialog),
                  noErr);
        CFStringRef name = CFStringCreateWithCString(nullptr, "Studio.tnc", kCFStringEncodingUTF8);
        NavDialogSetSaveFileName(dialog, name);
        // Releases only this function's reference; the name still reaches the question when the
        // dialog runs later.
        CFRelease(name);
        return dialog;
    }

    TarnTestRoot m_root;
};

TEST_F(Navigation, SaveSheetRepliesWithTheFolderAndName) {
    // The order matters: the second pass creates the file, which would make replacing true if the
    // missing-file case came after it.
    for (bool exists : {false, true}) {
        platform::answerer::reset();
        const std::string chosen = m_root.home() + "/Live.tnc";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the dialog runs.
        if (exists) std::ofstream(chosen) << "old";
        SheetLog log;
        NavDialogRef dialog = putFileSheet(log);
        platform::answerer::queue(platform::Answer::file(chosen));
        EXPECT_EQ(NavDialogRun(dialog), noErr);

        // The whole sequence is compared, so an extra, missing or reordered message fails.
        EXPECT_EQ(log.messages, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
        EXPECT_EQ(log.action, kNavUserActionSaveAs);
        EXPECT_EQ(log.replyStatus, noErr);
        EXPECT_EQ(log.folder, m_root.home());
        EXPECT_EQ(log.name, "Live.tnc");
        EXPECT_EQ(log.dialogName, "Live.tnc");
        EXPECT_EQ(log.replacing, exists);
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        const platform::Question& q = platform::answerer::asked()[0];
        EXPECT_EQ(q.kind, platform::QuestionKind::SaveFile);
        // The question carries the name proposed to the user, while the reply above carries the
        // one chosen, "Live.tnc".
        EXPECT_EQ(q.name, "Studio.tnc");
        // With no window title set, the client name serves as the caption.
        EXPECT_EQ(q.caption, "Untitled");
        EXPECT_TRUE(q.filters.empty());
        EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionNone);  // disposed by its callback
    }
}

// A folder that went away before the answer was taken gives no reply; the dialog still has the name chosen.
TEST_F(Navigation, ASaveIntoAFolderThatIsGoneGivesNoReplyButTheName) {
    SheetLog log;
    NavDialogRef dialog = putFileSheet(log);
    // The "gone" folder is never created, so there is no folder for the reply to refer to.
    platform::answerer::queue(platform::Answer::file(m_root.home() + "/gone/Live.tnc"));
    EXPECT_EQ(NavDialogRun(dialog), noErr);
    EXPECT_EQ(log.action, kNavUserActionSaveAs);
    EXPECT_EQ(log.replyStatus, fnfErr);
    EXPECT_EQ(log.dialogName, "Live.tnc");
}

// A sheet with a title of its own and file types: the question carries both, the types in their order.
TEST_F(Navigation, ASheetsTitleAndFileTypesReachTheQuestion) {
    NavDialogCreationOptions options;
    ASSERT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
    options.clientName = CFSTR("Untitled");
    // A window title takes precedence over the client name as the caption.
    options.windowTitle = CFSTR("patch1.tnc");
    const void* types[] = {CFSTR("Tarn Configuration Files (*.tnc)"), CFSTR("Tarn Template Files (*.tnx)")};
    CFArrayRef list = CFArrayCreate(nullptr, types, 2, &kCFTypeArrayCallBacks);
    options.popupExtension = list;
    SheetLog log;
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreatePutFileDialog(&options, 0x54455854, 0x2A2A2A2A, NewNavEventUPP(SheetLog::callback), &log,
                                     &dialog),
              noErr);
    CFRelease(list);  // the dialog holds its own
    // Nothing is queued, so the sheet is cancelled, but its question is still recorded and can be
    // examined.
    EXPECT_EQ(NavDialogRun(dialog), noErr);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& q = platform::answerer::asked()[0];
    EXPECT_EQ(q.caption, "patch1.tnc");
    EXPECT_EQ(q.filters, (std::vector<std::string>{"Tarn Configuration Files (*.tnc)", "Tarn Template Files (*.tnx)"}));
}

TEST_F(Navigation, CancelledSheetGivesNoReply) {
    SheetLog log;
    NavDialogRef dialog = putFileSheet(log);
    EXPECT_EQ(NavDialogRun(dialog), noErr);  // nothing queued: cancelled, never blocks
    EXPECT_EQ(log.action, kNavUserActionCancel);
    // A cancelled dialog has no reply to give, so the callback's request is refused, but terminate
    // still arrives last.
    EXPECT_EQ(log.replyStatus, paramErr);
    EXPECT_EQ(log.messages.back(), kNavCBTerminate);
}

TEST_F(Navigation, TerminateControlEndsADialogOnce) {
    SheetLog log;
    // Keeps the dialog alive through its terminate message, so the second terminate request
    // reaches a valid handle.
    log.disposedOnTerminate = false;
    NavDialogRef dialog = putFileSheet(log);
    EXPECT_EQ(NavCustomControl(dialog, kNavCtlTerminate, nullptr), noErr);
    EXPECT_EQ(NavCustomControl(dialog, kNavCtlTerminate, nullptr), noErr);
    // The second request succeeds without a second message. There is no start message either,
    // since the dialog was never run.
    EXPECT_EQ(log.messages, std::vector<NavEventCallbackMessage>{kNavCBTerminate});
    EXPECT_EQ(NavCustomControl(dialog, 3, nullptr), paramErr);
    NavDialogDispose(dialog);
    EXPECT_EQ(NavDialogRun(dialog), paramErr);  // disposed: refused, not followed
}

TEST_F(Navigation, GetFileRepliesWithTheChosenFile) {
    const std::string file = m_root.home() + "/Open me.tnc";
    std::ofstream(file) << "x";
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    NavDialogRef dialog = nullptr;
    // No callback is given, so nothing disposes of the dialog during the run. The test can query
    // it afterwards and must dispose of it itself.
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
    platform::answerer::queue(platform::Answer::file(file));
    ASSERT_EQ(NavDialogRun(dialog), noErr);
    EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionOpen);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
    EXPECT_TRUE(reply.validRecord);
    SInt32 count = 0;
    AECountItems(&reply.selection, &count);
    EXPECT_EQ(count, 1);
    FSRef ref{};
    // The wildcard accepts the item in whatever type it is stored, and the null arguments skip the
    // keyword, type and size. Unlike a save, the item here is the file itself, not its folder.
    ASSERT_EQ(AEGetNthPtr(&reply.selection, 1, typeWildCard, nullptr, nullptr, &ref, sizeof ref, nullptr), noErr);
    EXPECT_EQ(pathOf(ref), file);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
    // Questions outlive their dialog, so this can be checked after disposal.
    EXPECT_EQ(platform::answerer::asked()[0].kind, platform::QuestionKind::OpenFile);
}

TEST_F(Navigation, SaveChangesAlertAnswersAsTheButtonChosen) {
    struct Case {
        // A value of 0 or more is the index of the button pressed. For example, 1 answers "don't
        // save", while -2 leaves the queue empty and must end as a cancel, just like button 2.
        int queued;  // -2: nothing queued
        NavUserAction expected;
    };
    const Case cases[] = {{0, kNavUserActionSaveChanges},
                          {1, kNavUserActionDontSaveChanges},
                          {2, kNavUserActionCancel},
                          {-2, kNavUserActionCancel}};
    for (const Case& c : cases) {
        // Clears the previous case's question, so that index 0 below belongs to this case.
        platform::answerer::reset();
        if (c.queued >= 0) platform::answerer::queue(platform::Answer::button(c.queued));
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        // Here the file name is the document's name, which the alert's text must quote.
        options.saveFileName = CFSTR("Studio");
        options.clientName = CFSTR("TarnRouta");
        NavDialogRef dialog = nullptr;
        ASSERT_EQ(NavCreateAskSaveChangesDialog(&options, kNavSaveChangesQuittingApplication, nullptr, nullptr, &dialog),
                  noErr);
        NavDialogRun(dialog);
        EXPECT_EQ(NavDialogGetUserAction(dialog), c.expected) << c.queued;
        NavDialogDispose(dialog);
        const platform::Question& q = platform::answerer::asked()[0];
        EXPECT_EQ(q.kind, platform::QuestionKind::Alert);
        EXPECT_NE(q.text.find("\"Studio\""), std::string::npos);
        // The wording follows from the quitting action passed at creation.
        EXPECT_NE(q.text.find("quitting"), std::string::npos);
        EXPECT_EQ(q.choices.size(), 3u);
        // Matches the table above, where button 2 gives the cancel action.
        EXPECT_EQ(q.cancelChoice, 2);
    }
}

}  // namespace
