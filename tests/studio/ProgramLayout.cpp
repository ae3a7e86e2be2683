#include "ProgramLayout.h"

#include <cstdlib>
#include <stdexcept>

#include "CListPanels.h"
#include "LStream.h"
#include "PPobLayout.h"
#include "UPPobFormat.h"
#include "UReanimator.h"

namespace studiotest {

namespace {

constexpr ClassIDT Code(const char (&c)[5]) {
    return static_cast<ClassIDT>(static_cast<UInt32>(static_cast<UInt8>(c[0])) << 24 |
                                 static_cast<UInt32>(static_cast<UInt8>(c[1])) << 16 |
                                 static_cast<UInt32>(static_cast<UInt8>(c[2])) << 8 | static_cast<UInt8>(c[3]));
}

// Objects of a layout that are no panes (their records hold no pane info): the framework's radio and tab groups.
bool isPane(ClassIDT classId) { return classId != Code("radg") && classId != Code("tabg"); }
// The framework's captions and the controls whose records hold a title after the control's data.
bool isCaption(ClassIDT classId) { return classId == Code("capt"); }
bool isTitledControl(ClassIDT classId) {
    return classId == Code("cbox") || classId == Code("pbut") || classId == Code("cbbt") || classId == Code("popb");
}
constexpr ClassIDT kScroller = Code("sclv");

// How the list panels place their areas when they are resized (CListConnectionView::ResizeFrameBy): by their
// own rule, not by bindings. Each area grows and moves by the halves (or the whole) of the panel's change.
struct ListAreaRule {
    int paneId;
    int growWidth, growHeight;  // in halves of the change: 1 half, 0 none
    int moveRight, moveDown;    // 1 half, 2 all of it
};
constexpr ListAreaRule kListAreaRules[] = {
    {400, 1, 1, 0, 0},  // outputs
    {401, 1, 1, 1, 0},  // the inputs they feed
    {402, 1, 1, 0, 1},  // every input
    {405, 0, 0, 2, 2},  // the corner with Connect and Disconnect
    {CListConnectionView::kConnectionScroller, 0, 1, 2, 0},
};
bool placesAreasItself(ClassIDT classId) {
    return classId == CListAudioView::class_ID || classId == CListMIDIView::class_ID;
}

int hiddenPane() {
    const char* hidden = std::getenv("TARN_PERSON_HIDE_PANE");
    return hidden != nullptr && *hidden != '\0' ? std::atoi(hidden) : 0;
}

}  // namespace

ProgramLayout::ProgramLayout(int id, std::string what, bool window) : m_what(std::move(what)) {
    const PPobBuilderFunc builder = UReanimator::TarnLayoutBuilder(static_cast<ResIDT>(id));
    if (builder == nullptr) throw std::runtime_error("the program has no layout " + std::to_string(id) + " (" + m_what + ")");
    PPobLayout layout;
    builder(layout);
    LDataStream& records = layout.Finish();
    const int hidden = hiddenPane();
    std::vector<int> supers;  // the view each nesting level puts its objects in
    int last = -1;
    bool first = true;
    for (;;) {
        UInt32 tag = 0;
        records >> tag;
        if (tag == tag_End) break;
        if (tag == tag_BeginSubs) {
            supers.push_back(last);
            continue;
        }
        if (tag == tag_EndSubs) {
            if (supers.empty()) throw std::runtime_error(m_what + ": the layout ends more views than it begins");
            supers.pop_back();
            continue;
        }
        if (tag != tag_ObjectData) throw std::runtime_error(m_what + ": a record of an unknown kind");
        SInt32 length = 0;
        ClassIDT classId = 0;
        records >> length >> classId;
        if (length < 0 || length > records.GetLength() - records.GetMarker())
            throw std::runtime_error(m_what + ": a record runs past the layout's end");
        std::vector<UInt8> data(static_cast<std::size_t>(length));
        if (length > 0) records.ReadBlock(data.data(), length);
        LDataStream in(data.data(), length);
        Object object;
        object.classId = classId;
        object.parent = supers.empty() ? -1 : supers.back();
        if (first && window) {
            // A window's record: its title, then the bounds of its content (top, left, bottom, right).
            in.ReadPString();
            SInt16 top = 0, left = 0, bottom = 0, right = 0;
            in >> top >> left >> bottom >> right;
            m_width = right - left;
            m_height = bottom - top;
            object.frame = {0, 0, m_width, m_height};
        } else if (isPane(classId)) {
            SPaneInfo pane;
            ReadPaneInfo(in, pane);
            object.paneId = pane.paneID;
            object.frame = {pane.left, pane.top, pane.width, pane.height};
            object.boundLeft = pane.bindings.left;
            object.boundTop = pane.bindings.top;
            object.boundRight = pane.bindings.right;
            object.boundBottom = pane.bindings.bottom;
            if (first) {
                m_width = pane.width;
                m_height = pane.height;
                object.frame.left = 0;
                object.frame.top = 0;
            }
            if (isCaption(classId)) object.text = in.ReadPString();
            if (isTitledControl(classId)) {
                SInt32 message = 0, value = 0, minimum = 0, maximum = 0;
                in >> message >> value >> minimum >> maximum;
                object.text = in.ReadPString();
            }
        }
        object.rest.assign(data.begin() + in.GetMarker(), data.end());
        first = false;
        if (hidden != 0 && object.paneId == hidden) object.paneId = 0;
        m_objects.push_back(std::move(object));
        last = static_cast<int>(m_objects.size()) - 1;
    }
}

int ProgramLayout::find(int paneId) const {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (paneId != 0 && m_objects[i].paneId == paneId) return static_cast<int>(i);
    }
    throw std::runtime_error(m_what + " has no pane " + std::to_string(paneId));
}

std::vector<int> ProgramLayout::inside(int object) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].parent == object) found.push_back(static_cast<int>(i));
    }
    return found;
}

bool ProgramLayout::isCheckBox(int object) const {
    return m_objects.at(static_cast<std::size_t>(object)).classId == Code("cbox");
}

ScrollerBars ProgramLayout::scrollerBars(int paneId) const {
    const Object& scroller = m_objects.at(static_cast<std::size_t>(find(paneId)));
    if (scroller.classId != kScroller) throw std::runtime_error(m_what + ": pane " + std::to_string(paneId) + " is no scroller");
    // After the view info: the indents of the bars, then their thickness.
    std::vector<UInt8> rest = scroller.rest;
    LDataStream in(rest.data(), static_cast<SInt32>(rest.size()));
    SViewInfo view;
    ReadViewInfo(in, view);
    SInt16 left = 0, right = 0, top = 0, bottom = 0, thickness = 0;
    in >> left >> right >> top >> bottom >> thickness;
    return ScrollerBars{left, right, top, bottom, thickness};
}

void ProgramLayout::resize(std::vector<Frame>& frames, int object, int dw, int dh) const {
    frames[static_cast<std::size_t>(object)].width += dw;
    frames[static_cast<std::size_t>(object)].height += dh;
    const bool ownRule = placesAreasItself(m_objects[static_cast<std::size_t>(object)].classId);
    for (int child : inside(object)) {
        const Object& o = m_objects[static_cast<std::size_t>(child)];
        Frame& f = frames[static_cast<std::size_t>(child)];
        const ListAreaRule* rule = nullptr;
        for (const ListAreaRule& r : kListAreaRules) {
            if (ownRule && r.paneId == o.paneId) rule = &r;
        }
        if (rule != nullptr) {
            resize(frames, child, rule->growWidth * (dw / 2), rule->growHeight * (dh / 2));
            f.left += rule->moveRight == 2 ? dw : rule->moveRight * (dw / 2);
            f.top += rule->moveDown == 2 ? dh : rule->moveDown * (dh / 2);
            continue;
        }
        // A bound right (bottom) edge follows the super view's: with the left (top) one bound too the pane
        // stretches, else it moves.
        const int grow = o.boundRight && o.boundLeft ? dw : 0;
        const int growDown = o.boundBottom && o.boundTop ? dh : 0;
        resize(frames, child, grow, growDown);
        if (o.boundRight && !o.boundLeft) f.left += dw;
        if (o.boundBottom && !o.boundTop) f.top += dh;
    }
}

std::vector<ProgramLayout::Frame> ProgramLayout::framesAt(int width, int height) const {
    std::vector<Frame> frames;
    for (const Object& o : m_objects) frames.push_back(o.frame);
    if (!m_objects.empty()) resize(frames, 0, width - m_width, height - m_height);
    return frames;
}

PaneBox ProgramLayout::boxOf(int object, int width, int height) const {
    const std::vector<Frame> frames = framesAt(width, height);
    const Frame& own = frames.at(static_cast<std::size_t>(object));
    PaneBox box{own.left, own.top, own.left + own.width, own.top + own.height};
    // Frames lie in their super view's image, whose origin is the super view's frame until it scrolls.
    for (int up = m_objects[static_cast<std::size_t>(object)].parent; up > 0;
         up = m_objects[static_cast<std::size_t>(up)].parent) {
        box = box.movedBy(frames[static_cast<std::size_t>(up)].left, frames[static_cast<std::size_t>(up)].top);
    }
    return box;
}

}  // namespace studiotest
