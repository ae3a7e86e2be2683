// Drag and drop inside the program: a drag task's items and flavours as the Drag Manager reports them, drop areas
// asked, highlighted and given the drop while the source's DoDrag runs, refusals, and a receiver that tells its
// listener only after the drag has returned.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "LBroadcaster.h"
#include "LDragTask.h"
#include "LDropArea.h"
#include "LPeriodical.h"
#include "PPTestSupport.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "TarnQuickDrawQt.h"
#include "UDrawingState.h"
#include "UMouseTracking.h"
#include "detail/WindowWidget.h"

namespace {

constexpr FlavorType kNodeFlavor = FOUR_CHAR_CODE("BNod");
constexpr FlavorType kTextFlavor = FOUR_CHAR_CODE("TEXT");
constexpr MessageT kDropped = FOUR_CHAR_CODE("drop");

// Takes items whose 'BNod' flavour is four bytes other than the refused value; after a drop it broadcasts the
// value it received at its next periodical time, as a receiver must that makes its owner rebuild views.
class RecordingArea : public LDragAndDrop, public LBroadcaster, public LPeriodical {
public:
    RecordingArea(LWindow* window, LPane* pane, const char* name)
        : LDragAndDrop(window->GetMacWindow(), pane), mName(name) {}

    bool ItemIsAcceptable(DragReference drag, ItemReference item) override {
        log.push_back(mName + " asked");
        Size size = 0;
        if (GetFlavorDataSize(drag, item, kNodeFlavor, &size) != noErr || size != 4) {
            return false;
        }
        UInt32 value = 0;
        GetFlavorData(drag, item, kNodeFlavor, &value, &size, 0);
        return value != refused;
    }
    void HiliteDropArea(DragReference drag) override {
        log.push_back(mName + " hilite");
        LDragAndDrop::HiliteDropArea(drag);
    }
    void UnhiliteDropArea(DragReference drag) override {
        log.push_back(mName + " unhilite");
        LDragAndDrop::UnhiliteDropArea(drag);
    }
    void DoDragReceive(DragReference drag) override {
        ItemReference item = 0;
        GetDragItemReferenceNumber(drag, 1, &item);
        Size size = sizeof received;
        GetFlavorData(drag, item, kNodeFlavor, &received, &size, 0);
        log.push_back(mName + " received");
        StartRepeating();
    }
    void SpendTime(const EventRecord&) override {
        StopRepeating();
        BroadcastMessage(kDropped, &received);
    }

    static std::vector<std::string> log;
    UInt32 refused = 0xFFFFFFFF;
    UInt32 received = 0;

private:
    std::string mName;
};

std::vector<std::string> RecordingArea::log;

class Ear : public LListener {
public:
    void ListenToMessage(MessageT message, void* param) override {
        if (message == kDropped) {
            heard.push_back(*static_cast<UInt32*>(param));
        }
    }
    std::vector<UInt32> heard;
};

class DragTest : public pptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RecordingArea::log.clear();
        source = new LPane(In(1, 10, 10, 60, 40));
        target = new LView(In(2, 150, 10, 120, 120), SViewInfo{});
        inner = new LPane(PaneInfoAt(3, 20, 60, 60, 40));
        inner->PutInside(target);
    }
    Point Global(SInt16 h, SInt16 v) const {
        Point p = {v, h};
        window->PortToGlobalPoint(p);
        return p;
    }
    // The press on the source; the mouse then moves through the points (v, h) and is released at the last.
    EventRecord DragThrough(const std::vector<Point>& portPoints) {
        for (const Point& p : portPoints) {
            TarnPPQueueMouse(Global(p.h, p.v), true);
        }
        TarnPPQueueMouse(Global(portPoints.back().h, portPoints.back().v), false);
        EventRecord press{};
        press.what = mouseDown;
        press.where = Global(30, 30);
        TarnPPMouseMoved(press.where, true);
        return press;
    }
    OSErr DragValue(UInt32 value, const std::vector<Point>& path) {
        LDragTask task(DragThrough(path));
        task.AddFlavor(1, kTextFlavor, "abc", 3, 0);
        task.AddFlavor(1, kNodeFlavor, &value, sizeof value, flavorSenderOnly);
        const Rect bounds = {Global(10, 10).v, Global(10, 10).h, Global(50, 70).v, Global(50, 70).h};
        task.AddRectDragItem(1, bounds);
        return task.DoDrag();
    }

    LPane* source = nullptr;
    LView* target = nullptr;
    LPane* inner = nullptr;
};

TEST_F(DragTest, DropAreaAcceptsHighlightsAndReceivesTheFlavourData) {
    RecordingArea area(window, target, "target");
    Ear ear;
    area.AddListener(&ear);
    window->UpdatePort();
    const QImage before = TarnQDPortImage(window->GetMacPort()).copy();
    EXPECT_EQ(DragValue(0x1234, {{30, 100}, {30, 200}, {30, 210}}), noErr);
    EXPECT_EQ(RecordingArea::log,
              (std::vector<std::string>{"target asked", "target hilite", "target unhilite", "target asked",
                                        "target received"}));
    EXPECT_EQ(area.received, 0x1234u);
    EXPECT_TRUE(TarnQDPortImage(window->GetMacPort()) == before) << "the highlight was taken away";
    EXPECT_TRUE(ear.heard.empty()) << "nothing is broadcast while the drag runs";
    LPeriodical::DevoteTimeToRepeaters(EventRecord{});
    EXPECT_EQ(ear.heard, (std::vector<UInt32>{0x1234u}));
}

TEST_F(DragTest, RefusedItemIsNotReceivedAndNothingIsDropped) {
    RecordingArea area(window, target, "target");
    area.refused = 7;
    EXPECT_EQ(DragValue(7, {{30, 200}}), userCanceledErr);
    EXPECT_EQ(RecordingArea::log, (std::vector<std::string>{"target asked", "target asked"}));
    EXPECT_EQ(area.received, 0u);
    EXPECT_FALSE(area.IsRepeating());
}

TEST_F(DragTest, ReleaseOutsideEveryAreaDropsNothing) {
    RecordingArea area(window, target, "target");
    EXPECT_EQ(DragValue(5, {{30, 200}, {30, 100}}), userCanceledErr);
    EXPECT_EQ(RecordingArea::log,
              (std::vector<std::string>{"target asked", "target hilite", "target unhilite"}));
    EXPECT_EQ(area.received, 0u);
}

TEST_F(DragTest, TheDeeperOfTwoAreasTakesTheDrop) {
    RecordingArea outer(window, target, "outer");
    RecordingArea nested(window, inner, "inner");
    EXPECT_EQ(DragValue(9, {{90, 190}}), noErr);  // inside the inner pane, which lies inside the view
    EXPECT_EQ(nested.received, 9u);
    EXPECT_EQ(outer.received, 0u);
}

TEST_F(DragTest, DropOnAnotherWindow) {
    LWindow* other = pptest::MakeWindow(100, 100);
    other->MoveWindowTo(600, 100);
    auto* pane = new LPane(PaneInfoAt(4, 0, 0, 100, 100));
    pane->PutInside(other);
    RecordingArea area(other, pane, "other");
    Point inOther = {50, 50};
    other->PortToGlobalPoint(inOther);
    window->GlobalToPortPoint(inOther);  // the same point as the source window counts it
    EXPECT_EQ(DragValue(11, {inOther}), noErr);
    EXPECT_EQ(area.received, 11u);
    delete other;
}

// Where the drag's outline shows on the screen; an empty rectangle while none shows.
QRect OutlineShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("TarnDragOutline") && widget->isVisible()) return widget->geometry();
    }
    return {};
}

OSErr NoteOutline(DragTrackingMessage message, WindowRef, void* seen, DragRef) {
    if (message == kDragTrackingInWindow) static_cast<std::vector<QRect>*>(seen)->push_back(OutlineShown());
    return noErr;
}

TEST_F(DragTest, TheItemsOutlineFollowsTheMouseAboveTheWindowsUntilTheRelease) {
    std::vector<QRect> seen;
    ASSERT_EQ(InstallTrackingHandler(&NoteOutline, window->GetMacWindow(), &seen), noErr);
    DragValue(1, {{30, 100}, {60, 120}});
    RemoveTrackingHandler(&NoteOutline, window->GetMacWindow());
    // The item's rectangle (40 x 60 at port (10, 10)) moved by the mouse's way from the press at (30, 30).
    const auto movedBy = [this](SInt16 dh, SInt16 dv) {
        const Point topLeft = Global(static_cast<SInt16>(10 + dh), static_cast<SInt16>(10 + dv));
        return QRect(topLeft.h, topLeft.v, 40, 60);
    };
    EXPECT_EQ(seen, (std::vector<QRect>{movedBy(0, 0), movedBy(70, 0), movedBy(90, 30), movedBy(90, 30)}));
    EXPECT_TRUE(OutlineShown().isEmpty()) << "the outline stays after the release";
}

// Takes every drag and outlines its pane while the drag is over it, two pixels wide in XOR as a drop area's
// highlight is (drawn again, it goes), drawing into the window without flushing it: the drag's flush has to bring
// the outline to the screen.
class OutlinedArea : public LDragAndDrop {
public:
    OutlinedArea(LWindow* window, LPane* pane) : LDragAndDrop(window->GetMacWindow(), pane) {}
    bool ItemIsAcceptable(DragReference, ItemReference) override { return true; }
    void HiliteDropArea(DragReference) override { Outline(); }
    void UnhiliteDropArea(DragReference) override { Outline(); }

private:
    void Outline() {
        if (mPane == nullptr || !mPane->FocusDraw()) return;
        Rect frame;
        mPane->CalcLocalFrameRect(frame);
        StColorPenState keep;
        StColorPenState::Normalize();
        PenSize(2, 2);
        PenMode(patXor);
        FrameRect(&frame);
    }
};

// What the window system shows of the window (offscreen: what its widget painted into its backing store).
QImage Shown(LWindow* window) {
    QWidget* widget = window->GetWidget();
    return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels where two images differ.
QRegion Changed(const QImage& before, const QImage& after) {
    QRegion changed;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) changed += QRect(x, y, 1, 1);
        }
    }
    return changed;
}

struct ScreenLooks {
    LWindow* window;
    std::vector<QImage> shown;
};

// At each step of the drag over the window: a turn of the event loop, as a person's drag gives the program between
// two moves of the mouse, then what the screen shows.
OSErr LookAtTheScreen(DragTrackingMessage message, WindowRef, void* looks, DragRef) {
    if (message != kDragTrackingInWindow) return noErr;
    QCoreApplication::processEvents();
    auto* l = static_cast<ScreenLooks*>(looks);
    l->shown.push_back(Shown(l->window));
    return noErr;
}

TEST_F(DragTest, WhatAReceiverDrawsDuringTheDragReachesTheScreen) {
    OutlinedArea area(window, target);
    QCoreApplication::processEvents();  // the window on screen, drawn
    const QImage before = Shown(window);
    ASSERT_FALSE(before.isNull());
    ScreenLooks looks{window, {}};
    ASSERT_EQ(InstallTrackingHandler(&LookAtTheScreen, window->GetMacWindow(), &looks), noErr);
    // Into the target at (200, 30), on to (210, 30), released there.
    DragValue(3, {{30, 200}, {30, 210}});
    RemoveTrackingHandler(&LookAtTheScreen, window->GetMacWindow());
    // The steps: the press outside the target, the move into it (its outline drawn), the move within it and the
    // release there, each time after a turn of the loop that had the outline to show since the step before.
    ASSERT_EQ(looks.shown.size(), 4u);
    const QPoint content = window->GetWidget()->ContentOffset();
    const QRect frame = QRect(150, 10, 120, 120).translated(content);
    const QRegion outline = QRegion(frame) - QRegion(frame.adjusted(2, 2, -2, -2));
    EXPECT_TRUE(Changed(before, looks.shown[0]).isEmpty());
    for (std::size_t step : {2u, 3u}) {
        const QRegion changed = Changed(before, looks.shown[step]);
        EXPECT_TRUE(changed.xored(outline).isEmpty())
            << "step " << step << ": the screen changed within " << changed.boundingRect().x() << ","
            << changed.boundingRect().y() << " " << changed.boundingRect().width() << "x"
            << changed.boundingRect().height() << ", " << changed.xored(outline).rectCount()
            << " runs of pixels unlike the target's outline";
    }
}

TEST_F(DragTest, DragManagerAnswersItemsAndFlavours) {
    LDragTask task(EventRecord{});
    DragReference drag = task.GetDragReference();
    const UInt32 value = 0xCAFE;
    task.AddFlavor(1, kNodeFlavor, &value, sizeof value, flavorSenderOnly);
    task.AddFlavor(1, kTextFlavor, "hello", 5);
    task.AddFlavor(2, kTextFlavor, "x", 1);
    UInt16 count = 0;
    EXPECT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 2);
    ItemReference item = 0;
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &item), noErr);
    EXPECT_EQ(item, 2u);
    EXPECT_EQ(CountDragItemFlavors(drag, 1, &count), noErr);
    EXPECT_EQ(count, 2);
    FlavorType type = 0;
    EXPECT_EQ(GetFlavorType(drag, 1, 2, &type), noErr);
    EXPECT_EQ(type, kTextFlavor);
    FlavorFlags flags = 0;
    EXPECT_EQ(GetFlavorFlags(drag, 1, kNodeFlavor, &flags), noErr);
    EXPECT_EQ(flags, static_cast<FlavorFlags>(flavorSenderOnly));
    Size size = 0;
    EXPECT_EQ(GetFlavorDataSize(drag, 1, kTextFlavor, &size), noErr);
    EXPECT_EQ(size, 5);
    char text[8] = {};
    size = 3;
    EXPECT_EQ(GetFlavorData(drag, 1, kTextFlavor, text, &size, 2), noErr);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(size)), "llo");
    EXPECT_EQ(AddDragItemFlavor(drag, 1, kTextFlavor, "again", 5, 0), duplicateFlavorErr);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 3, &item), badDragItemErr);
    EXPECT_EQ(CountDragItemFlavors(drag, 9, &count), badDragItemErr);
    EXPECT_EQ(GetFlavorType(drag, 1, 3, &type), badDragFlavorErr);
    EXPECT_EQ(GetFlavorDataSize(drag, 2, kNodeFlavor, &size), badDragFlavorErr);
    size = 4;
    EXPECT_EQ(GetFlavorData(drag, 1, kTextFlavor, text, &size, 6), cantGetFlavorErr);
    EXPECT_EQ(CountDragItems(reinterpret_cast<DragReference>(&task), &count), badDragRefErr);
    EXPECT_TRUE(LDropArea::DragAndDropIsPresent());
}

}  // namespace
