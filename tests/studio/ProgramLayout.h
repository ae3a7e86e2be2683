// A layout of the patchbay as the program itself makes it: the records its builder writes (the builder the program
// registers under the layout's id), read with the platform's own record readers, and the panes placed as their
// bindings place them at the size the window or view has on screen. A person run asks it where a control lies by
// pane id, so that it clicks what the layout holds and follows a changed layout; it makes no pane.
//
// For a run that checks its own failure messages, TARN_PERSON_HIDE_PANE names a pane id that every layout is read
// without (the program is not told): the step that needs it fails, naming the pane.
#pragma once

#include <string>
#include <vector>

namespace studiotest {

// A rectangle in the coordinates of the layout's top (a window's content, or a view's frame).
struct PaneBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
    PaneBox movedBy(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// A scroller's bars as its record gives them: how far each stops short of the scroller's ends, and how thick.
struct ScrollerBars {
    int horizontalLeft = 0;
    int horizontalRight = 0;
    int verticalTop = 0;
    int verticalBottom = 0;
    int thickness = 0;
};

class ProgramLayout {
public:
    // The layout the program registers under `id`, named `what` in messages. `window`: its first object is a
    // window, whose content is the top. Throws std::runtime_error when the program registers no such layout or
    // its records cannot be read.
    ProgramLayout(int id, std::string what, bool window);

    // The top's size as the layout gives it.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The object that is pane `id`; throws std::runtime_error naming the layout and the pane when it holds none.
    int find(int paneId) const;
    // The pane's frame with the top resized to width x height (the layout's own size when not given).
    PaneBox box(int paneId) const { return boxOf(find(paneId), m_width, m_height); }
    PaneBox box(int paneId, int width, int height) const { return boxOf(find(paneId), width, height); }
    PaneBox boxOf(int object, int width, int height) const;

    // The objects inside an object, in layout order, and the object an object lies in (-1 for the top).
    std::vector<int> inside(int object) const;
    int parentOf(int object) const { return m_objects.at(static_cast<std::size_t>(object)).parent; }
    bool isCheckBox(int object) const;
    // The text a caption shows, or a control's title; empty for other objects.
    const std::string& text(int object) const { return m_objects.at(static_cast<std::size_t>(object)).text; }
    // The bars of a scroller; throws for a pane that is no scroller.
    ScrollerBars scrollerBars(int paneId) const;

    const std::string& what() const { return m_what; }

private:
    struct Frame {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    std::vector<Frame> framesAt(int width, int height) const;
    void resize(std::vector<Frame>& frames, int object, int dw, int dh) const;

    struct Object {
        unsigned int classId = 0;
        int paneId = 0;
        int parent = -1;
        Frame frame;
        bool boundLeft = false;
        bool boundTop = false;
        bool boundRight = false;
        bool boundBottom = false;
        std::string text;
        std::vector<unsigned char> rest;  // the record's data after its pane info
    };
    std::string m_what;
    int m_width = 0;
    int m_height = 0;
    std::vector<Object> m_objects;
};

}  // namespace studiotest
