/*
 * Paints two small images and registers them under IDs, builds a window whose panes draw them, and
 * opens the tip of one of its panes on request. Panes join the window through the superview in
 * their pane info, except the table, which is read from a stream and placed through the default
 * view. MakeSampleWindow ends by drawing the window, so RegisterArtwork has to run before it.
 * OpenNodeTip finds its pane by ID and does nothing in a window without it.
 */
#include "WidgetSampleWindow.h"

#include <QImage>
#include <QPainter>

#include "CCicnPushButton.h"
#include "CDrawingAttachments.h"
#include "CPaneTable.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "LCaption.h"
#include "LStream.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "UPPobFormat.h"

namespace widgetsample {

namespace {

constexpr SInt16 kPictureID = 7100;
constexpr SInt16 kIconID = 7101;

SPaneInfo Info(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height, LView* super) {
    SPaneInfo info = PaneInfoAt(id, left, top, width, height);
    info.superView = super;
    return info;
}

SViewInfo Image(SInt32 width, SInt32 height) {
    SViewInfo view;
    view.imageSize = {width, height};
    return view;
}

CPaneTable* MakeTable(LWindow* window) {
    LDataStream data;
    WritePaneInfo(data, Info(kTable, 170, 10, 120, 100, nullptr));
    WriteViewInfo(data, SViewInfo{});
    // The values and their widths must match, in order, what the CPaneTable constructor reads.
    data << UInt32{120} << UInt32{20} << SInt32{0} << SInt16{1} << UInt32{0};
    // Back to the start, because reading goes on from the marker.
    data.SetMarker(0, streamFrom_Start);
    // The default view is set just for this constructor and cleared again, so that panes made
    // later do not land in the window by accident.
    LPane::SetDefaultView(window);
    auto* table = new CPaneTable(&data);
    LPane::SetDefaultView(nullptr);
    table->InsertCols(1, 0);
    const char* rows[] = {"Analog In 1", "Analog In 2", "ADAT In 1", "S/PDIF In", "Word Clock"};
    table->InsertRows(5, 0);
    TableIndexT row = 1;
    for (const char* text : rows) {
        // Rows count from 1, and the number of texts must equal the 5 rows inserted above.
        table->SetCellPane(STableCell(row++, 1), new LCaption(Info(0, 0, 0, 116, 18, nullptr), text));
    }
    table->SelectCell(STableCell(2, 1));
    return table;
}

}  // namespace

void RegisterArtwork() {
    QImage picture(24, 16, QImage::Format_RGB32);
    // The same red is passed to the CTransParentPict as its key colour, so just the blue rectangle
    // should show.
    picture.fill(QColor(255, 0, 0));
    QPainter painter(&picture);
    painter.fillRect(4, 4, 16, 8, QColor(40, 40, 160));
    painter.end();
    TarnQDRegisterPictureImage(kPictureID, picture);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter iconPainter(&icon);
    iconPainter.fillRect(3, 3, 10, 10, QColor(0, 150, 0));
    iconPainter.end();
    TarnQDRegisterColorIconImage(kIconID, icon);
}

LWindow* MakeSampleWindow(LCommander* super) {
    SWindowInfo info;
    info.title = "Widgets";
    // Top, left, bottom, right: 300 wide and 120 high.
    info.bounds = {100, 100, 220, 400};
    auto* window = new LWindow(info, super);

    // The node box: its shadow first, then the box over it.
    auto* shadow = new LPane(Info(0, 14, 14, 130, 70, window));
    const RGBColor shadowGrey = {0x7777, 0x7777, 0x7777};
    shadow->AddAttachment(new CShadowAttachment(nullptr, &shadowGrey, nullptr));
    auto* box = new LView(Info(kNodeBox, 10, 10, 130, 70, window), Image(130, 70));
    const RGBColor nodeColour = {0x9999, 0xCCCC, 0xFFFF};
    box->AddAttachment(new CPaintAttachment(nullptr, &nodeColour, nullptr));
    // Added after the paint attachment, so that the bevel is drawn over the fill and not under it.
    box->AddAttachment(new C3DEnclAttachment(true));
    auto* tip = new CToolTipAttachment(msg_AnyMessage, true, nullptr);
    tip->mText = "Mixer: 8 inputs";
    box->AddAttachment(tip);
    // The pointers are not kept: the box holds these panes as their superview.
    new CTransParentPict(Info(kPicture, 8, 8, 24, 16, box), Image(24, 16), kPictureID, RGBColor{0xFFFF, 0, 0});
    new CCicnPushButton(Info(kIdentify, 106, 8, 16, 16, box), kIconID, kIconID);
    new LCaption(Info(kName, 8, 40, 110, 18, box), "Mixer");

    MakeTable(window);
    window->Show();
    window->Refresh();
    window->UpdatePort();
    return window;
}

void OpenNodeTip(LWindow* window) {
    auto* box = window->FindPaneByID(kNodeBox);
    if (box == nullptr) {
        return;
    }
    // v first: 10 + 70 / 2 = 45 and 10 + 130 / 2 = 75.
    Point centre{45, 75};
    window->PortToGlobalPoint(centre);
    // The tip is placed by the mouse, so the mouse has to be there before the tip is made.
    TarnPPMouseMoved(centre, false);
    for (LAttachment* attachment : box->GetAttachments()) {
        if (auto* tip = dynamic_cast<CToolTipAttachment*>(attachment)) {
            tip->CreateToolTipWindow();
        }
    }
}

}  // namespace widgetsample
