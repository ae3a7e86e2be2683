// The layouts of the node boxes and the plug selector. A box is its body (shadow beneath, coloured by a paint
// attachment) with the frame picture and the controls inside it, and a 15-pixel strip on the panel's side of the
// body where the plug buttons sit.
#include <array>

#include "CCicnPushButton.h"
#include "CPlugSelectorWind.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "LCaption.h"
#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "PPobLayout.h"
#include "PlugSelectorIds.h"
#include "UPPobFormat.h"
#include "UReanimator.h"

using namespace nodeview;

namespace {

inline constexpr ClassIDT kNodeViewClass = 0x434E6F64;  // 'CNod'
inline constexpr SInt16 kPlugStrip = 15;
inline constexpr SInt16 kShadowOffset = 3;
// The depth of a box across its strip, and its extent along the strip by size class; the plug points the node
// manager computes lie at the strip's outer edge.
inline constexpr SInt16 kColumnDepth = 130;
inline constexpr SInt16 kRowDepth = 112;
inline constexpr std::array<SInt16, 3> kColumnExtent = {82, 162, 322};
inline constexpr std::array<SInt16, 3> kRowExtent = {100, 162, 322};
// The body's transparent picture: the paint attachment shows the node colour through it.
inline constexpr ResIDT kBodyPicture = 600;

struct NodeLayoutRow {
    ResIDT id;
    ENodeAreaType area;
    std::uint32_t sizeClass;
    ResIDT framePicture;  // the audio and MIDI frame; the word-clock box sets its own
};
constexpr NodeLayoutRow kNodeLayouts[] = {
    {2010, kAreaLeft, 1, 623},   {2012, kAreaLeft, 2, 629},   {2014, kAreaLeft, 3, 635},
    {2011, kAreaRight, 1, 620},  {2013, kAreaRight, 2, 626},  {2015, kAreaRight, 3, 632},
    {2017, kAreaTop, 1, 605},    {2019, kAreaTop, 2, 611},    {2021, kAreaTop, 3, 617},
    {2016, kAreaBottom, 1, 602}, {2018, kAreaBottom, 2, 608}, {2020, kAreaBottom, 3, 614},
};

SPaneInfo Info(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height, SInt32 userCon = 0) {
    SPaneInfo info = PaneInfoAt(id, left, top, width, height);
    info.userCon = userCon;
    return info;
}

SViewInfo Image(SInt16 width, SInt16 height) {
    SViewInfo view;
    view.imageSize = {width, height};
    return view;
}

void TransparentPicture(PPobLayout& l, const SPaneInfo& pane, ResIDT picture) {
    LStream& s = l.Object(CTransParentPict::class_ID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, Image(pane.width, pane.height));
    s << picture << UInt16{0xFFFF} << UInt16{0} << UInt16{0};
}

void ClickArea(PPobLayout& l, const SPaneInfo& pane) {
    LStream& s = l.Object(CClickWatcher::class_ID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, {});
}

void BuildNodeView(PPobLayout& l, const NodeLayoutRow& row) {
    const bool column = row.area == kAreaLeft || row.area == kAreaRight;
    const std::size_t sc = row.sizeClass - 1;
    const SInt16 width = column ? kColumnDepth : kRowExtent[sc];
    const SInt16 height = column ? kColumnExtent[sc] : kRowDepth;
    // The body lies away from the panel's centre; the plug strip faces it.
    const SInt16 bodyLeft = row.area == kAreaRight ? kPlugStrip : 0;
    const SInt16 bodyTop = row.area == kAreaBottom ? kPlugStrip : 0;
    const auto bodyWidth = static_cast<SInt16>((column ? width - kPlugStrip : width) - kShadowOffset);
    const auto bodyHeight = static_cast<SInt16>((column ? height : height - kPlugStrip) - kShadowOffset);

    {
        LStream& s = l.Object(kNodeViewClass);
        WritePaneInfo(s, Info(0, 0, 0, width, height));
        WriteViewInfo(s, Image(width, height));
    }
    l.BeginSubs();
    l.View(Info(kShadow, bodyLeft + kShadowOffset, bodyTop + kShadowOffset, bodyWidth, bodyHeight));
    TransparentPicture(l, Info(kBody, bodyLeft, bodyTop, bodyWidth, bodyHeight), kBodyPicture);
    l.BeginSubs();
    TransparentPicture(l, Info(kFrame, 0, 0, bodyWidth, bodyHeight), row.framePicture);
    l.Caption(Info(kNameCaption, 6, 4, static_cast<SInt16>(bodyWidth - 12), 14), "", kTxtrOnLight);
    l.Picture(Info(kIcon, 6, 21, 32, 32), kIconPictureBase, Image(32, 32));
    ClickArea(l, Info(kAttributeArea, 6, 21, 32, 32));
    l.Picture(Info(kStatePicture, 44, 22, 12, 12), kPictPresent, Image(12, 12));
    ClickArea(l, Info(kStateArea, 44, 22, 12, 12));
    l.Caption(Info(kThirdCaption, 44, 40, 42, 12), "IN OUT", kTxtrOnLight);
    ClickArea(l, Info(kInputArea, 44, 38, 20, 16));
    ClickArea(l, Info(kOutputArea, 64, 38, 22, 16));
    {
        LStream& s = l.Object(CCicnPushButton::class_ID);
        WritePaneInfo(s, Info(kIdentifyButton, static_cast<SInt16>(bodyWidth - 24), 22, 18, 18));
        s << MessageT{0} << SInt32{0} << SInt32{0} << SInt32{1};
        s.WritePString("");
        s << kCicnIdentify << kCicnPushed;
    }
    l.CicnButton(Info(kMasterButton, static_cast<SInt16>(bodyWidth - 24), 44, 18, 18), msg_MasterButton, kCicnSlave,
                 kCicnMaster);
    l.Caption(Info(kClockCaption, 6, 55, static_cast<SInt16>(bodyWidth - 12), 11), "SLAVE-1", kTxtrOnLight);
    l.Caption(Info(kRateCaption, 6, 66, static_cast<SInt16>(bodyWidth - 12), 11), " 48 kHz", kTxtrOnLight);
    l.EndSubs();
    l.EndSubs();
}

template <std::size_t I>
void BuildNodeViewAt(PPobLayout& l) {
    BuildNodeView(l, kNodeLayouts[I]);
}

template <std::size_t... I>
constexpr std::array<PPobBuilderFunc, sizeof...(I)> NodeBuilders(std::index_sequence<I...>) {
    return {&BuildNodeViewAt<I>...};
}

// The selector: a title above a table of 16-pixel rows, a row per plug.
inline constexpr SInt16 kSelectorWidth = 110;
inline constexpr SInt16 kTitleHeight = 28;

void BuildPlugSelector(PPobLayout& l) {
    l.Window(CPlugSelectorWind::class_ID, "", Rect{60, 60, 60 + 46, 60 + kSelectorWidth},
             windAttr_Floating | windAttr_CloseBox | windAttr_Resizable | windAttr_Zoomable,
             {kSelectorWidth, 46}, {kSelectorWidth, 32767});
    l.BeginSubs();
    l.Caption(Info(plugselector::kTitle, 4, 6, kSelectorWidth - 8, 16), "", plugselector::kTxtrTitleOnLight);
    {
        SPaneInfo table = Info(plugselector::kTable, 0, kTitleHeight, kSelectorWidth, 16);
        table.bindings = {true, true, true, true};
        LStream& s = l.Object(CSelectorTable::class_ID);
        WritePaneInfo(s, table);
        WriteViewInfo(s, {});
        // column width, row height, reserved, highlight flag, click message
        s << UInt32{kSelectorWidth} << UInt32{16} << SInt32{0} << SInt16{1} << MessageT{0};
    }
    l.EndSubs();
}

void BuildPlugSelectorRow(PPobLayout& l) {
    l.View(Info(0, 0, 0, kSelectorWidth, 16), Image(kSelectorWidth, 16));
    l.BeginSubs();
    l.StdButton(Info(plugselector::kRowNumberButton, 2, 1, 34, 14), 0, "0");
    l.Picture(Info(plugselector::kRowMarker, 44, 2, 12, 12), plugselector::kMarkerPlain, Image(12, 12));
    l.EndSubs();
}

}  // namespace

ResIDT NodeViewLayoutFor(ENodeAreaType area, std::uint32_t sizeClass) {
    const ENodeAreaType shown = area == kAreaCentre ? kAreaLeft : area;
    const std::uint32_t sc = sizeClass >= 1 && sizeClass <= 3 ? sizeClass : 3;
    for (const NodeLayoutRow& row : kNodeLayouts) {
        if (row.area == shown && row.sizeClass == sc) return row.id;
    }
    return 0;
}

void RegisterNodeViewLayouts() {
    static constexpr auto builders = NodeBuilders(std::make_index_sequence<std::size(kNodeLayouts)>{});
    for (std::size_t i = 0; i < builders.size(); ++i) UReanimator::RegisterLayout(kNodeLayouts[i].id, builders[i]);
    UReanimator::RegisterLayout(plugselector::PPob_PlugSelector, &BuildPlugSelector);
    UReanimator::RegisterLayout(plugselector::PPob_PlugSelectorRow, &BuildPlugSelectorRow);
}
