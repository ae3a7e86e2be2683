/*
 * Builds a window with a scrolled two-column list and two rooms between which a box can be
 * dragged. RegisterSampleList must run first, because creating the window looks up the layout and
 * its stream-made classes by id. The layout gives only the empty panes; MakeSampleListWindow then
 * adds the columns, rows, key attachments, drop areas and the box. In a drag, the box puts its own
 * address into a flavor, and the receiving room reads that address back and takes the pane over as
 * its sub pane.
 */
#include "SampleListWindow.h"

#include <array>
#include <cstdio>
#include <string>

#include "LDragTask.h"
#include "LDropArea.h"
#include "LNavigableTable.h"
#include "LOutlineKeySelector.h"
#include "LOutlineTable.h"
#include "LKeyScrollAttachment.h"
#include "LScrollerView.h"
#include "LStream.h"
#include "LTableGeometry.h"
#include "PPobLayout.h"
#include "QDPen.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "QDText.h"
#include "SampleWindow.h"
#include "UDrawingState.h"
#include "UPPobFormat.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace ppsample {

namespace {

constexpr FlavorType kBoxFlavor = FOUR_CHAR_CODE("sBox");

// Makes a Pascal string: a length byte, then the characters, with no terminating zero. "Node"
// gives 4 and four bytes; text past 255 characters is cut, as the length has to fit in one byte.
void setText(Str255 out, const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = static_cast<UInt8>(n);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out + 1);
}

class DeviceItem : public LEditableOutlineItem {
public:
    DeviceItem(std::string name, std::string rate) : mName(std::move(name)), mRate(std::move(rate)) {}

protected:
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override {
        setText(contents.outTextString, cell.col == 1 ? mName : mRate);
    }

private:
    std::string mName;
    std::string mRate;
};

class DeviceList : public LOutlineTable, public LNavigableTable {
public:
    // The layout writes this id and the registrar maps it to the class, so both must use the same
    // constant.
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("sLst");
    explicit DeviceList(LStream* stream) : LOutlineTable(stream) {}
};

// A box that drags itself: its flavour carries its own address, which only this program reads.
class NodeBox : public LPane {
public:
    explicit NodeBox(const SPaneInfo& info) : LPane(info) {}

protected:
    void DrawSelf() override {
        Rect frame;
        CalcLocalFrameRect(frame);
        // Puts the old pen and colours back at the end of the scope, so the changes below do not
        // reach what is drawn next.
        StColorPenState keep;
        StColorPenState::Normalize();
        const RGBColor fill = {0x9999, 0xCCCC, 0xFFFF};
        RGBForeColor(&fill);
        PaintRect(&frame);
        // Resets the fill colour, or the frame and the label would be drawn in light blue too.
        StColorPenState::Normalize();
        FrameRect(&frame);
        MoveTo(static_cast<SInt16>(frame.left + 8), static_cast<SInt16>(frame.bottom - 10));
        Str255 text;
        setText(text, "Node");
        DrawString(text);
    }
    void ClickSelf(const SMouseDownEvent& event) override {
        LDragTask drag(event.macEvent);
        NodeBox* self = this;
        // The flavor's data is the value of the pointer, not the box, hence the address of self
        // and its size. flavorSenderOnly keeps it from other programs, where the address would
        // mean nothing.
        drag.AddFlavor(1, kBoxFlavor, &self, sizeof self, flavorSenderOnly);
        Rect frame;
        CalcPortFrameRect(frame);
        Point topLeft = {frame.top, frame.left};
        Point bottomRight = {frame.bottom, frame.right};
        // The drag item's rectangle is in global coordinates, so both corners are converted from
        // the port first.
        PortToGlobalPoint(topLeft);
        PortToGlobalPoint(bottomRight);
        drag.AddRectDragItem(1, Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h});
        drag.DoDrag();
    }
};

// A room: a framed view with its name, taking node boxes from the other room.
class Room : public LView {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("sRom");
    explicit Room(LStream* stream) : LView(stream) {}
    ~Room() override { delete mArea; }

    // Call this once, after the room is in a window: the Area constructor asks for the containing
    // window at once. The room deletes the area.
    void MakeDropArea() { mArea = new Area(this); }

protected:
    void DrawSelf() override {
        Rect frame;
        CalcLocalFrameRect(frame);
        StColorPenState keep;
        StColorPenState::Normalize();
        FrameRect(&frame);
        MoveTo(static_cast<SInt16>(frame.left + 6), static_cast<SInt16>(frame.top + 14));
        Str255 text;
        setText(text, mPaneID == kRoomA ? "Room A" : "Room B");
        DrawString(text);
    }

private:
    class Area : public LDragAndDrop {
    public:
        explicit Area(Room* room) : LDragAndDrop(room->GetContainingWindow()->GetMacWindow(), room), mRoom(room) {}
        // Refuses items without a box and boxes already in this room, so a drop on the box's own
        // room moves nothing.
        bool ItemIsAcceptable(DragReference drag, ItemReference item) override {
            NodeBox* box = Box(drag, item);
            return box != nullptr && box->GetSuperView() != mRoom;
        }
        void ReceiveDragItem(DragReference drag, DragAttributes, ItemReference item, Rect&) override {
            if (NodeBox* box = Box(drag, item)) {
                // The old room must be refreshed before PutInside; afterwards GetSuperView would
                // give the new room, and the old image of the box would stay.
                box->GetSuperView()->Refresh();
                box->PutInside(mRoom, false);
                box->PlaceInSuperImageAt(40, 36, true);
            }
        }

    private:
        // Gives null when the flavor is absent or is not exactly one pointer long. The size goes
        // in as the room available and comes back as the length found.
        static NodeBox* Box(DragReference drag, ItemReference item) {
            NodeBox* box = nullptr;
            Size size = sizeof box;
            if (GetFlavorData(drag, item, kBoxFlavor, &box, &size, 0) != noErr || size != sizeof box) {
                return nullptr;
            }
            return box;
        }
        Room* mRoom;
    };
    Area* mArea = nullptr;
};

void build(PPobLayout& l) {
    l.Window(LWindow::class_ID, "Sample list", Rect{140, 480, 380, 900},
             windAttr_Regular | windAttr_CloseBox | windAttr_Targetable);
    l.BeginSubs();
    // The -1 leaves out the horizontal bar, and kList names the view to scroll. The list is 183 x
    // 218, which leaves room for the frame and the vertical bar in 200 x 220.
    l.ScrollerView(PaneInfoAt(kListScroller, 10, 10, 200, 220), SViewInfo{}, -1, 0, 0, 0, kList);
    l.BeginSubs();
    LStream& list = l.Object(DeviceList::class_ID);
    // The stream constructor reads the pane's data before the view's, so they must be written in
    // this order.
    WritePaneInfo(list, PaneInfoAt(kList, 1, 1, 183, 218));
    WriteViewInfo(list, SViewInfo{});
    l.EndSubs();
    for (PaneIDT room : {kRoomA, kRoomB}) {
        LStream& s = l.Object(Room::class_ID);
        WritePaneInfo(s, PaneInfoAt(room, 230, room == kRoomA ? 10 : 130, 170, 100));
        WriteViewInfo(s, SViewInfo{});
    }
    l.EndSubs();
}

constexpr std::array<std::array<const char*, 2>, 6> kDevices = {{
    {"Stage box", "48 kHz"},
    {"Control room", "96 kHz"},
    {"Drum booth", "48 kHz"},
    {"Vocal booth", "44.1 kHz"},
    {"Machine room", "48 kHz"},
    {"Tape deck", "44.1 kHz"},
}};

}  // namespace

void RegisterSampleList() {
    // Also registers the first sample's layout and the framework's classes, which this layout
    // needs.
    RegisterSample();
    TRegistrar<DeviceList>::Register(DeviceList::class_ID);
    TRegistrar<Room>::Register(Room::class_ID);
    UReanimator::RegisterLayout(kSampleListWindow, &build);
}

LWindow* MakeSampleListWindow(LCommander* super) {
    LWindow* window = LWindow::CreateWindow(kSampleListWindow, super);
    auto* list = dynamic_cast<DeviceList*>(window->FindPaneByID(kList));
    if (list != nullptr) {
        list->SetSuperCommander(window);
        // Rows are 16 high. The columns get their widths below, and 113 + 70 fills the list's 183
        // exactly.
        list->SetTableGeometry(new LTableMultiGeometry(list, 0, 16));
        list->InsertCols(2, 0);
        list->SetColWidth(113, 1, 1);
        list->SetColWidth(70, 2, 2);
        list->AddAttachment(new LOutlineKeySelector(list, msg_AnyMessage));
        list->AddAttachment(new LKeyScrollAttachment(list));
        LOutlineItem* last = nullptr;
        for (int i = 0; i < kListRows; ++i) {
            // The six devices repeat with a rising number: row index 7 takes entry 1 and number 7
            // / 6 + 1 = 2, so "Control room 2".
            const auto& device = kDevices[static_cast<std::size_t>(i) % kDevices.size()];
            char name[64];
            std::snprintf(name, sizeof name, "%s %d", device[0], i / static_cast<int>(kDevices.size()) + 1);
            auto* item = new DeviceItem(name, device[1]);
            // A null parent makes a top-level item, and passing the previous item keeps the rows
            // in loop order.
            list->InsertItem(item, nullptr, last);
            last = item;
        }
        list->SelectCell(STableCell(2, 1));
        if (auto* scroller = dynamic_cast<LScrollerView*>(window->FindPaneByID(kListScroller))) {
            // Done after the rows are in: 24 rows of 16 are 384 high, which leaves 384 - 218 = 166
            // to scroll.
            scroller->AdjustScrollBars();
        }
    }
    for (PaneIDT id : {kRoomA, kRoomB}) {
        if (auto* room = dynamic_cast<Room*>(window->FindPaneByID(id))) {
            room->MakeDropArea();
        }
    }
    if (auto* roomA = dynamic_cast<LView*>(window->FindPaneByID(kRoomA))) {
        SPaneInfo box = PaneInfoAt(kNodeBox, 40, 36, 80, 30);
        box.superView = roomA;
        // The super view in the pane info attaches the box to room A, so no pointer is kept here.
        new NodeBox(box);
    }
    window->Show();
    window->Select();
    if (list != nullptr) {
        LCommander::SwitchTarget(list);
    }
    window->UpdatePort();
    return window;
}

}  // namespace ppsample
