#include "CFRunLoop.h"
#include "TarnRunLoopPost.h"
#include "TarnRunLoopQtBridge.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A notification queued on the main thread's run loop arrives while the program sits in Qt's exec().
TEST(RunLoopQtBridge, WorkPostedToTheMainRunLoopRunsInsideQtsLoop) {
    int argc = 1;
    char name[] = "bridge";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TarnCFRunLoopServiceFromQt();
    TarnCFRunLoopServiceFromQt();  // a second call adds no second timer
    EXPECT_EQ(app.findChildren<QTimer*>("TarnCFRunLoopBridge").size(), 1);

    CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    int delivered = 0;
    TarnRunLoopSourcePost(source, [&] {
        ++delivered;
        QCoreApplication::exit(7);
    });
    // The bound only guards a broken bridge: the post is due at the bridge's first turn.
    QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(app.exec(), 7);
    EXPECT_EQ(delivered, 1);
    CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

}  // namespace
