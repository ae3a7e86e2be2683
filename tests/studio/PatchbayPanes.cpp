/*
 * Gives the person runs the places and words they act on, taken from the patchbay's own resources
 * instead of fixed coordinates. The first call of get() registers the classes, layouts and menus,
 * then builds the one shared set of layouts that later calls return. For a node box found in a
 * picture, the size of its body picks the layout, and the layout's panes are then shifted to where
 * the box was found. Menu items are looked up by command and turned into the text a person types.
 * A lookup that finds no match throws.
 */
#include "PatchbayPanes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "AttributeDialogLayouts.h"
#include "CAudioAttrDlog.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "CSplashDlg.h"
#include "GraphicPanelResources.h"
#include "LMenu.h"
#include "ListLayouts.h"
#include "MainWindowLayouts.h"
#include "Menus.h"
#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "PatchbayDialogs.h"
#include "PatchbayResourceIds.h"
#include "PlugSelectorIds.h"
#include "RoutaMenus.h"
#include "Script.h"

namespace studiotest {

namespace {

// The most a body's frame artwork takes from each side of the body.
constexpr int kMostFrame = 4;

// Picks the English resource ids once, on first use; the layouts and the cable's menu looked up
// through it are therefore the English ones.
const PatchbayResourceIds& ids() {
    static const PatchbayResourceIds english = PatchbayResourceIdsFor(langEnglish);
    return english;
}

// What the program registers before it makes its first window: its classes (a panel's layout depends on its
// class being known) and the layouts and menus the person runs look at.
bool registerAsTheProgramDoes() {
    CRoutaGUI::RegisterClasses();
    RegisterPatchbayDialogs();
    RegisterSplashLayout();
    RegisterMainWindowLayouts();
    RegisterNodeViewLayouts();
    RegisterAttributeDialogLayouts();
    RegisterListLayouts();
    // Throwing here leaves the static in get() uninitialised, so the next call of get() would run
    // every registration again from the top.
    if (!RegisterGraphicPanelResources()) throw std::runtime_error("the cable's menu cannot be registered");
    if (!RegisterRoutaMenus()) throw std::runtime_error("the patchbay's menus cannot be registered");
    return true;
}

// Every node box layout: each strip's three sizes.
std::vector<ProgramLayout> nodeLayouts() {
    // Four areas in three sizes give twelve layouts. Their order matters to nodeLayoutOf, which
    // takes the first one that fits.
    std::vector<ProgramLayout> layouts;
    for (const ENodeAreaType area : {nodeview::kAreaLeft, nodeview::kAreaTop, nodeview::kAreaBottom, nodeview::kAreaRight}) {
        for (std::uint32_t size = 1; size <= 3; ++size) {
            const int id = NodeViewLayoutFor(area, size);
            layouts.emplace_back(id, "the node box layout " + std::to_string(id), false);
        }
    }
    return layouts;
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes from 0x80 up can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const PatchbayPanes& PatchbayPanes::get() {
    // Must stay ahead of the panes: their constructor looks up layouts that exist only once they
    // are registered.
    static const bool registered = registerAsTheProgramDoes();
    (void)registered;
    static const PatchbayPanes panes;
    return panes;
}

PatchbayPanes::PatchbayPanes()
    : mainWindow(ids().PPob_TarnPbMainWind, "the main window's layout", true),
      audioPanel(PPob_AudioPanel, "the audio panel's layout", false),
      audioLists(ids().PPob_mListAudioView, "the audio list panel's layout", false),
      audioAttributes(ids().PPob_AudioAttributesDlg, "the audio attribute dialog's layout", true),
      nodeAddition(ids().PPob_NodeAdditionDlg, "the node addition dialog's layout", true),
      plugSelector(plugselector::PPob_PlugSelector, "the plug selector's layout", true),
      selectorRow(plugselector::PPob_PlugSelectorRow, "the plug selector row's layout", false),
      splash(PPob_Splash, "the splash's layout", true),
      progress(PPob_ProgressBarWind, "the progress window's layout", true),
      m_nodeBoxes(nodeLayouts()) {}

int PatchbayPanes::applyButton() { return kMainCommandButton; }
int PatchbayPanes::listSwitch() { return kMainListSwitch; }
int PatchbayPanes::multiPanel() { return kMainMultiPanelView; }
int PatchbayPanes::audioScroller() { return kPanelScrollerBase + kAudioPanel; }

// Sets inset only when a layout fits; when none does, it throws and leaves inset alone.
const ProgramLayout& PatchbayPanes::nodeLayoutOf(const NodeBox& box, int& inset) const {
    // A picture shows a body inside the frame its artwork draws around it: as much smaller on every side.
    for (const ProgramLayout& layout : m_nodeBoxes) {
        const PaneBox body = layout.box(nodeview::kBody);
        const int wider = body.width() - (box.right - box.left);
        const int taller = body.height() - (box.bottom - box.top);
        // The difference must be the same both ways, even, and at most 8 pixels, 4 a side. A body
        // of 100 x 60 seen as 96 x 56 is 4 wider and 4 taller, so inset is 2; seen as 96 x 58 it
        // is rejected.
        if (wider == taller && wider >= 0 && wider <= 2 * kMostFrame && wider % 2 == 0) {
            inset = wider / 2;
            return layout;
        }
    }
    throw std::runtime_error("no node box layout has a body that shows as " + std::to_string(box.right - box.left) +
                             " x " + std::to_string(box.bottom - box.top) + " pixels, as the box found at " +
                             std::to_string(box.left) + "," + std::to_string(box.top) + " does");
}

PaneBox PatchbayPanes::inBox(const NodeBox& box, int paneId) const {
    int inset = 0;
    const ProgramLayout& layout = nodeLayoutOf(box, inset);
    const PaneBox body = layout.box(nodeview::kBody);
    // The body's real corner lies inset pixels outside the corner seen. With a body at 10 in the
    // layout, a box seen at 212 and an inset of 2, panes move by 200, so one at 15 lands at 215.
    return layout.box(paneId).movedBy(box.left - inset - body.left, box.top - inset - body.top);
}

// The part of the body below its lowest control, found by taking the greatest bottom edge of the
// panes inside it.
PaneBox PatchbayPanes::freeBodySpot(const NodeBox& box) const {
    int inset = 0;
    const ProgramLayout& layout = nodeLayoutOf(box, inset);
    const int bodyObject = layout.find(nodeview::kBody);
    const PaneBox body = layout.box(nodeview::kBody);
    int lowest = body.top;
    for (int object : layout.inside(bodyObject)) {
        const PaneBox pane = layout.boxOf(object, layout.width(), layout.height());
        // The frame picture covers the whole body: clicks that hit no control fall to it.
        if (pane.width() == body.width() && pane.height() == body.height()) continue;
        lowest = std::max(lowest, pane.bottom);
    }
    // Trimmed by inset in layout coordinates, then moved, so the left, right and bottom edges fall
    // exactly on those of the box seen.
    return PaneBox{body.left + inset, lowest, body.right - inset, body.bottom - inset}
        .movedBy(box.left - inset - body.left, box.top - inset - body.top);
}

std::string PatchbayPanes::cableMenuItem() const {
    const LMenu menu(static_cast<ResIDT>(ids().rMENU_Disconnect));
    Str255 pascal;
    GetMenuItemText(menu.GetMacMenuH(), 1, pascal);
    std::string typed;
    // Byte 0 of a Pascal string is its length and the text starts at 1; copying stops at the first
    // character outside ASCII.
    for (int i = 1; i <= pascal[0] && pascal[i] < 0x80; ++i) typed += static_cast<char>(pascal[i]);
    if (typed.empty()) throw std::runtime_error("the cable's menu has no first item a person can type");
    return typed;
}

PatchbayPanes::MenuItem PatchbayPanes::menuItem(std::int32_t command) const {
    const LMenuBar bar(MBAR_Standard);
    const std::vector<LMenu*>& menus = bar.GetMenus();
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const LMenu& menu = *menus[m];
        const SInt16 item = menu.IndexFromCommand(command);
        // Item numbers start at 1, so zero or less means this menu does not hold the command and
        // the next is tried.
        if (item <= 0) continue;
        const auto text = [&](SInt16 index) {
            Str255 pascal;
            GetMenuItemText(menu.GetMacMenuH(), static_cast<MenuItemIndex>(index), pascal);
            return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
        };
        MenuItem found;
        found.menu = static_cast<int>(m);
        found.text = text(item);
        // Counted from 0, unlike the menu's own numbering: the third item gets index 2.
        found.index = item - 1;
        // What a person types: the text up to a character the keyboard does not make (the ellipsis).
        for (const char c : found.text) {
            if (static_cast<unsigned char>(c) >= 0x80) break;
            found.typed += c;
        }
        while (!found.typed.empty() && found.typed.back() == ' ') found.typed.pop_back();
        // Typing selects the first item that begins with the text, whatever its case, so an
        // earlier item with the same beginning would be chosen instead. If "Save As" stood above
        // "Save", typing "Save" would stop at "Save As", and this throws rather than let a run
        // choose the wrong command.
        for (SInt16 before = 1; before < item; ++before) {
            if (lower(text(before)).rfind(lower(found.typed), 0) == 0) {
                throw std::runtime_error("typing \"" + found.typed + "\" in the menu selects \"" + text(before) +
                                         "\" before \"" + found.text + "\"");
            }
        }
        if (found.typed.empty()) throw std::runtime_error("the menu item \"" + found.text + "\" cannot be typed");
        return found;
    }
    throw std::runtime_error("no item of the patchbay's menu bar sends command " + std::to_string(command));
}

}  // namespace studiotest
