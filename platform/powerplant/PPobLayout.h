// Writes layouts in code: a layout builder calls these in the order the objects nest, and the reanimator makes
// them. Each call writes exactly what the named class reads from its layout data.
#pragma once

#include <string>
#include <vector>

#include "LStream.h"
#include "PPTypes.h"

class PPobLayout {
public:
    PPobLayout() = default;

    // Starts an object of any class; its data is written to the returned stream until the next call.
    LStream& Object(ClassIDT classID);
    // Objects after this lie inside the last view made, until EndSubs.
    void BeginSubs();
    void EndSubs();
    // The layout's records, ended.
    LDataStream& Finish();

    // The framework's classes.
    void Pane(const SPaneInfo& pane);
    void View(const SPaneInfo& pane, const SViewInfo& view = {});
    // A window: title, bounds of its content in global coordinates, attributes (windAttr_...), minimum and
    // maximum size; its pane info comes from the bounds.
    void Window(ClassIDT classID, const std::string& title, const Rect& bounds, UInt32 attributes,
                SDimension16 minimum = {64, 64}, SDimension16 maximum = {32767, 32767});
    // Controls: value message, value, minimum, maximum, title.
    void Control(ClassIDT classID, const SPaneInfo& pane, MessageT valueMessage, SInt32 value, SInt32 minimum,
                 SInt32 maximum, const std::string& title);
    void StdButton(const SPaneInfo& pane, MessageT valueMessage, const std::string& title, bool isDefault = false);
    void CheckBox(const SPaneInfo& pane, MessageT valueMessage, SInt32 value, const std::string& title);
    void Caption(const SPaneInfo& pane, const std::string& text, ResIDT textTraits = 0);
    void EditText(const SPaneInfo& pane, MessageT valueMessage, const std::string& text, SInt16 maxChars,
                  bool password = false);
    void ScrollBar(const SPaneInfo& pane, MessageT valueMessage, SInt32 value, SInt32 minimum, SInt32 maximum,
                   bool liveTracking = true);
    // items: the popup's texts in order.
    void PopupButton(const SPaneInfo& pane, MessageT valueMessage, const std::string& title,
                     ResIDT menuID, const std::vector<std::string>& items, SInt32 value);
    void ProgressBar(const SPaneInfo& pane, SInt32 value, SInt32 minimum, SInt32 maximum,
                     bool indeterminate = false);
    void Picture(const SPaneInfo& pane, ResIDT pictureID, const SViewInfo& view = {});
    // A colour-icon button: the control's data, then the normal and the pushed icon ids.
    void CicnButton(const SPaneInfo& pane, MessageT valueMessage, ResIDT normalID, ResIDT pushedID);
    // A bevel button that sends its command to the target.
    void CmdBevelButton(const SPaneInfo& pane, CommandT command, const std::string& title);
    // A radio group: the pane ids of its radio buttons (check boxes), in the view made last.
    void RadioGroup(const std::vector<PaneIDT>& radios);
    // A multi-panel view: the layout id of each panel, in order; the first shown is panel initial (1-based).
    void MultiPanelView(const SPaneInfo& pane, const std::vector<ResIDT>& panels, SInt16 initial,
                        MessageT switchMessage = 0);
    // Tables: the view's data (a table's cells are made by the program).
    void TableView(const SPaneInfo& pane, const SViewInfo& view = {});
    void OutlineTable(const SPaneInfo& pane, const SViewInfo& view = {});
    // A scroller (LScrollerView, or LScroller by its class id): the indents of its bars (negative: no such bar),
    // the bars' thickness, the pane id of the view it scrolls and whether the view moves while a thumb is dragged.
    void ScrollerView(const SPaneInfo& pane, const SViewInfo& view, SInt16 horizBarLeftIndent,
                      SInt16 horizBarRightIndent, SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent,
                      PaneIDT scrollingViewID, bool liveScrolling = true, SInt16 barThickness = 16,
                      ClassIDT classID = 0x73636C76 /* 'sclv' */);

private:
    void Flush();

    LDataStream mOut;
    LDataStream mCurrent;
    ClassIDT mCurrentClass = 0;
    bool mHasCurrent = false;
};
