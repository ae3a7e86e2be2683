/*
 * Serialises a layout as a flat run of tagged records. Each object's data is first collected in
 * mCurrent, because its record carries the byte count ahead of the data and that count is known
 * only once the object is complete. Starting another object, opening or closing a sub level, or
 * finishing makes Flush move the pending object into mOut. The typed methods open a record with
 * Object or Control and append their class's fields in a fixed order, so a changed order or width
 * must be matched by the class that reads it.
 */
#include "PPobLayout.h"

#include "LOutlineTable.h"
#include "UPPobFormat.h"
#include "detail/ClassIDs.h"

void PPobLayout::Flush() {
    // mHasCurrent, not the buffer's size, decides whether a record is due, so an object without
    // data still gets one with length 0. Two EndSubs in a row find nothing pending and write just
    // their tags.
    if (!mHasCurrent) {
        return;
    }
    const auto& bytes = mCurrent.GetBuffer();
    // The length counts the data alone, not the tag, the length itself or the class id: 20 bytes
    // of data give the tag, 20, the class id, then those 20 bytes.
    mOut << static_cast<UInt32>(tag_ObjectData) << static_cast<SInt32>(bytes.size()) << mCurrentClass;
    if (!bytes.empty()) {
        mOut.WriteBlock(bytes.data(), static_cast<SInt32>(bytes.size()));
    }
    // Only after the bytes are in mOut, since bytes refers to mCurrent's own buffer. Length and
    // marker both return to 0 so the next object starts empty.
    mCurrent.SetLength(0);
    mCurrent.SetMarker(0, streamFrom_Start);
    mHasCurrent = false;
}

LStream& PPobLayout::Object(ClassIDT classID) {
    // Must come before mCurrentClass changes, or the pending object would be written under the new
    // class id.
    Flush();
    mCurrentClass = classID;
    mHasCurrent = true;
    return mCurrent;
}

void PPobLayout::BeginSubs() {
    // The view that will hold the subs has to be in mOut ahead of the tag that opens its level.
    Flush();
    mOut << static_cast<UInt32>(tag_BeginSubs);
}

void PPobLayout::EndSubs() {
    Flush();
    mOut << static_cast<UInt32>(tag_EndSubs);
}

LDataStream& PPobLayout::Finish() {
    Flush();
    mOut << static_cast<UInt32>(tag_End);
    // Rewinds the stream so that the caller reads from the first record.
    mOut.SetMarker(0, streamFrom_Start);
    return mOut;
}

void PPobLayout::Pane(const SPaneInfo& pane) { WritePaneInfo(Object(classID_Pane), pane); }

void PPobLayout::View(const SPaneInfo& pane, const SViewInfo& view) {
    LStream& s = Object(classID_View);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
}

void PPobLayout::Window(ClassIDT classID, const std::string& title, const Rect& bounds, UInt32 attributes,
                        SDimension16 minimum, SDimension16 maximum) {
    LStream& s = Object(classID);
    // No pane info is written here, unlike for the panes: the title comes first, then the bounds
    // as top, left, bottom, right, then the attributes and sizes.
    s.WritePString(title);
    s << bounds.top << bounds.left << bounds.bottom << bounds.right << attributes << minimum.width
      << minimum.height << maximum.width << maximum.height;
}

void PPobLayout::Control(ClassIDT classID, const SPaneInfo& pane, MessageT valueMessage, SInt32 value,
                         SInt32 minimum, SInt32 maximum, const std::string& title) {
    LStream& s = Object(classID);
    WritePaneInfo(s, pane);
    s << valueMessage << value << minimum << maximum;
    s.WritePString(title);
}

void PPobLayout::StdButton(const SPaneInfo& pane, MessageT valueMessage, const std::string& title,
                           bool isDefault) {
    Control(classID_StdButton, pane, valueMessage, 0, 0, 1, title);
    // Control leaves its record open in mCurrent, so this flag joins the same object. The other
    // methods that add fields after Control rely on this too.
    mCurrent << isDefault;
}

void PPobLayout::CheckBox(const SPaneInfo& pane, MessageT valueMessage, SInt32 value, const std::string& title) {
    Control(classID_CheckBox, pane, valueMessage, value, 0, 1, title);
}

void PPobLayout::Caption(const SPaneInfo& pane, const std::string& text, ResIDT textTraits) {
    LStream& s = Object(classID_Caption);
    WritePaneInfo(s, pane);
    s.WritePString(text);
    s << textTraits;
}

void PPobLayout::EditText(const SPaneInfo& pane, MessageT valueMessage, const std::string& text, SInt16 maxChars,
                          bool password) {
    LStream& s = Object(classID_EditText);
    WritePaneInfo(s, pane);
    s << valueMessage;
    s.WritePString(text);
    s << maxChars << password;
}

void PPobLayout::ScrollBar(const SPaneInfo& pane, MessageT valueMessage, SInt32 value, SInt32 minimum,
                           SInt32 maximum, bool liveTracking) {
    Control(classID_ScrollBar, pane, valueMessage, value, minimum, maximum, "");
    mCurrent << liveTracking;
}

void PPobLayout::PopupButton(const SPaneInfo& pane, MessageT valueMessage, const std::string& title,
                             ResIDT menuID, const std::vector<std::string>& items, SInt32 value) {
    // The range follows the list: three items give a minimum of 0 and a maximum of 3, and the
    // count 3 is written again before the texts so a reader knows how many follow.
    Control(classID_PopupButton, pane, valueMessage, value, 0, static_cast<SInt32>(items.size()), title);
    mCurrent << menuID << static_cast<SInt16>(items.size());
    for (const std::string& item : items) {
        mCurrent.WritePString(item);
    }
}

void PPobLayout::ProgressBar(const SPaneInfo& pane, SInt32 value, SInt32 minimum, SInt32 maximum,
                             bool indeterminate) {
    Control(classID_ProgressBar, pane, 0, value, minimum, maximum, "");
    mCurrent << indeterminate;
}

void PPobLayout::Picture(const SPaneInfo& pane, ResIDT pictureID, const SViewInfo& view) {
    LStream& s = Object(classID_Picture);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
    s << pictureID;
}

void PPobLayout::MultiPanelView(const SPaneInfo& pane, const std::vector<ResIDT>& panels, SInt16 initial,
                                MessageT switchMessage) {
    LStream& s = Object(classID_MultiPanelView);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, {});
    // Panels 10 and 20 with initial 1 are stored as the message, 2, 10, 20, 1.
    s << switchMessage << static_cast<SInt16>(panels.size());
    for (ResIDT id : panels) {
        s << id;
    }
    s << initial;
}

void PPobLayout::CicnButton(const SPaneInfo& pane, MessageT valueMessage, ResIDT normalID, ResIDT pushedID) {
    Control(classID_CicnButton, pane, valueMessage, 0, 0, 1, "");
    mCurrent << normalID << pushedID;
}

void PPobLayout::CmdBevelButton(const SPaneInfo& pane, CommandT command, const std::string& title) {
    // The command travels in the control's value message field.
    Control(classID_CmdBevelButton, pane, command, 0, 0, 1, title);
    mCurrent << false;
}

void PPobLayout::RadioGroup(const std::vector<PaneIDT>& radios) {
    LStream& s = Object(classID_RadioGroup);
    s << static_cast<SInt16>(radios.size());
    for (PaneIDT id : radios) {
        s << id;
    }
}

void PPobLayout::TableView(const SPaneInfo& pane, const SViewInfo& view) {
    LStream& s = Object(LTableView::class_ID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
}

void PPobLayout::OutlineTable(const SPaneInfo& pane, const SViewInfo& view) {
    LStream& s = Object(LOutlineTable::class_ID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
}

void PPobLayout::ScrollerView(const SPaneInfo& pane, const SViewInfo& view, SInt16 horizBarLeftIndent,
                              SInt16 horizBarRightIndent, SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent,
                              PaneIDT scrollingViewID, bool liveScrolling, SInt16 barThickness, ClassIDT classID) {
    LStream& s = Object(classID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
    // The thickness goes out before the view id, which differs from the order of the parameters.
    s << horizBarLeftIndent << horizBarRightIndent << vertBarTopIndent << vertBarBottomIndent << barThickness
      << scrollingViewID << liveScrolling;
}
