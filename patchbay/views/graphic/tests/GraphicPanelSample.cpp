/*
 * Builds what the panel tests and the screenshots share: registered layouts, small device trees,
 * node records and area rectangles. RegisterSampleResources has to run before one of the panel
 * layout ids is given to UReanimator::CreateView, since it supplies both the layouts and the
 * creators of the classes they name. MakeDevice then yields a node tree, Record wraps one of its
 * nodes with an area and a position, and LayOutSampleAreas gives the panel its area rectangles
 * before the records are set on it.
 */
#include "GraphicPanelSample.h"

#include "CCicnPushButton.h"
#include "CPlugSelectorWind.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "GraphicPanelResources.h"
#include "NodeViewResources.h"
#include "PPobLayout.h"
#include "PatchbayMessages.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"
#include "UPPobFormat.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace graphictest {

namespace {

// A panel of the class filling the window, with its strip panes 10 (left), 11 (top), 12 (bottom), 13 (right),
// which SetAreaInfo places.
void PanelLayout(PPobLayout& layout, ClassIDT classID) {
    SPaneInfo pane;
    pane.paneID = 1;
    pane.width = kPanelWidth;
    pane.height = kPanelHeight;
    SViewInfo view;
    view.imageSize = {kPanelWidth, kPanelHeight};
    // The pane data goes into the object's stream before the view data, because a view reads its
    // pane part first when it is created from the stream.
    LStream& s = layout.Object(classID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
    // Panes added between BeginSubs and EndSubs become children of the panel; outside the pair
    // they would not be nested in it.
    layout.BeginSubs();
    for (PaneIDT strip = 10; strip <= 13; ++strip) {
        SPaneInfo info;
        info.paneID = strip;
        info.width = 1;
        info.height = 1;
        layout.Pane(info);
    }
    layout.EndSubs();
}

}  // namespace

bool RegisterSampleResources() {
    URegistrar::RegisterClass(CGUIAudioView::class_ID, &TRegistrar<CGUIAudioView>::CreateFromStream);
    URegistrar::RegisterClass(CGUIMIDIView::class_ID, &TRegistrar<CGUIMIDIView>::CreateFromStream);
    URegistrar::RegisterClass(CGUIWCView::class_ID, &TRegistrar<CGUIWCView>::CreateFromStream);
    URegistrar::RegisterClass(CPlugSelectorWind::class_ID, &TRegistrar<CPlugSelectorWind>::CreateFromStream);
    UReanimator::RegisterLayout(kAudioPanelLayout, [](PPobLayout& l) { PanelLayout(l, CGUIAudioView::class_ID); });
    UReanimator::RegisterLayout(kMIDIPanelLayout, [](PPobLayout& l) { PanelLayout(l, CGUIMIDIView::class_ID); });
    UReanimator::RegisterLayout(kWordClockPanelLayout, [](PPobLayout& l) { PanelLayout(l, CGUIWCView::class_ID); });
    // The node boxes and the selector windows as the program has them, with the panes their layouts name.
    URegistrar::RegisterClass(CTransParentPict::class_ID, &TRegistrar<CTransParentPict>::CreateFromStream);
    URegistrar::RegisterClass(CCicnPushButton::class_ID, &TRegistrar<CCicnPushButton>::CreateFromStream);
    URegistrar::RegisterClass(CClickWatcher::class_ID, &TRegistrar<CClickWatcher>::CreateFromStream);
    URegistrar::RegisterClass(CSelectorTable::class_ID, &TRegistrar<CSelectorTable>::CreateFromStream);
    RegisterNodeViewLayouts();
    // The results are held in variables so that a failed step does not keep the later ones from
    // running. RegisterPatchbayMessages stands first in the final condition for the same reason:
    // behind a false operand it would be skipped.
    const bool pictures = RegisterNodeViewResources();
    const bool menu = RegisterGraphicPanelResources();
    return RegisterPatchbayMessages() && pictures && menu;
}

// Plug counts and plug arrays are set separately on each node, so both must come from the same
// argument. The clock node is reached through the audio node, while the MIDI node hangs on the
// list and gets the same GUID.
std::unique_ptr<CTarnNodeList> MakeDevice(std::uint64_t guid, std::size_t audioIn, std::size_t audioOut,
                                          std::size_t clockIn, std::size_t clockOut) {
    auto list = std::make_unique<CTarnNodeList>();
    CTarnAudioNode* audio = list->GetAudioNode();
    audio->SetGuid(guid);
    audio->SetInPlugNum(static_cast<std::uint32_t>(audioIn));
    audio->SetOutPlugNum(static_cast<std::uint32_t>(audioOut));
    // Makes one array of plugs numbered from 0, each pointing back to its owner. The tag argument
    // only carries the plug type. A count of 0 gives a null pointer instead of an empty array, and
    // the cast there keeps both returns at one deduced type.
    auto plugs = [](std::size_t count, auto* owner, bool input, auto tag) {
        using Plug = decltype(tag);
        if (count == 0) return static_cast<Plug*>(nullptr);
        Plug* made = new Plug[count];
        for (std::size_t i = 0; i < count; ++i) {
            made[i].SetPlugID(static_cast<std::uint32_t>(i));
            made[i].SetOwner(owner);
            // Only plug types with a SetDirection member get a direction. The type depends on the
            // lambda's template parameter, so for the others the call is dropped at compile time.
            if constexpr (requires { made[i].SetDirection(input); }) made[i].SetDirection(input);
        }
        return made;
    };
    audio->SetAudioIn(plugs(audioIn, audio, true, CTarnAudioPlug{}));
    audio->SetAudioOut(plugs(audioOut, audio, false, CTarnAudioPlug{}));
    CTarnWClkNode* clock = audio->GetWClkNode();
    clock->SetInPlugNum(static_cast<std::uint32_t>(clockIn));
    clock->SetOutPlugNum(static_cast<std::uint32_t>(clockOut));
    clock->SetWClkIn(plugs(clockIn, clock, true, CTarnWClkPlug{}));
    clock->SetWClkOut(plugs(clockOut, clock, false, CTarnWClkPlug{}));
    list->GetMIDINode()->SetGuid(guid);
    return list;
}

// The record keeps the bare node pointer, so the device or adapter behind it must outlive the
// record. The plug points are left as constructed, for the caller to fill when cables should meet
// the box.
strNodeInfo Record(CTarnBaseNode* node, ENodeAreaType area, std::int32_t x, std::int32_t y,
                   std::uint32_t sizeClass) {
    strNodeInfo info;
    info.node = node;
    info.area = area;
    info.sizeClass = sizeClass;
    info.position = CPoint{x, y};
    return info;
}

// The areas tile the panel. Across, 140 + 360 + 140 is 640; down, 130 + 220 + 130 is 480. For
// example, the right strip {130, 500, 220, 140} starts at v 130, h 500 and reaches v 350, h 640.
void LayOutSampleAreas(CGUIConnectionView* panel) {
    // Origins in top/left, height and width in bottom/right, as the node manager's areas come.
    panel->SetAreaInfo(0, Rect{130, 0, 220, 140});    // left strip
    panel->SetAreaInfo(1, Rect{0, 140, 130, 360});    // top strip
    panel->SetAreaInfo(2, Rect{350, 140, 130, 360});  // bottom strip
    panel->SetAreaInfo(3, Rect{130, 500, 220, 140});  // right strip
    panel->SetAreaInfo(4, Rect{130, 140, 220, 360});  // centre
    panel->SetAreaInfo(5, Rect{0, 0, kPanelHeight, kPanelWidth});
}

}  // namespace graphictest
