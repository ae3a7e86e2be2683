// Renders the patchbay's windows to PNG files in the folder given as the only argument: the splash half-way and
// at its end, the about box, the message box, the confirm box, the connected-plug list window, the bandwidth
// dialog, the main window and its progress window, and the menu bar with its File and Device menus open.
#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "CConnectedPlugListWindow.h"
#include "CResourceInfoDialog.h"
#include "CRoutaDialogs.h"
#include "CProgressBarWind.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "CSplashDlg.h"
#include "LApplication.h"
#include "LMenu.h"
#include "MainWindowLayouts.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "ProgramMenuBar.h"
#include "RoutaResources.h"
#include "ScreenshotProgram.h"
#include "Script.h"
#include "TarnAudioNode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"

namespace {

// The left part of the menu bar with one menu open below its title, as a person sees it while choosing.
bool SaveMenuBar(const QDir& out, const QString& title, const char* name) {
    TarnShowMenuBar();
    // The bar waits for the main window it lives in, which this program does not show: drawn on its own.
    QMenuBar* bar = pptest::ProgramMenuBar();
    if (bar != nullptr) bar->adjustSize();
    QAction* open = nullptr;
    for (QAction* action : bar != nullptr ? bar->actions() : QList<QAction*>())
        if (action->text() == title) open = action;
    if (open == nullptr || open->menu() == nullptr) {
        std::fprintf(stderr, "routa_screenshots: no menu bar with a menu \"%s\"\n", qPrintable(title));
        return false;
    }
    QMenu* menu = open->menu();
    emit menu->aboutToShow();
    bar->setActiveAction(open);
    QCoreApplication::processEvents();
    const QPixmap menuImage = menu->grab();
    const QRect titleRect = bar->actionGeometry(open);
    const int width = std::max(titleRect.left() + menu->width(), 360);
    // The strip's left part and the open menu below it, with a margin.
    const QSize shown(width + 8, bar->height() + menu->height() + 8);
    QPixmap shot(std::max(titleRect.left() + menuImage.width(), 360) + 8, bar->height() + menuImage.height() + 8);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, bar->grab(QRect(0, 0, shot.width(), bar->height())));
    painter.drawPixmap(titleRect.left(), bar->height(), menuImage);
    painter.end();
    menu->hide();
    TarnHideMenuBar();
    return tarn_shots::Save(out, QString::fromLatin1(name), shot.toImage(), shown);
}

bool Render(const QDir& out) {
    using patchbay_test::SaveWindow;
    if (!RegisterRoutaResources()) return false;
    CRoutaGUI::Initialize();
    URegistrar::RegisterClass(CSplashDlg::class_ID, &TRegistrar<CSplashDlg>::CreateFromStream);
    LApplication top;
    bool written = true;

    auto* splash = dynamic_cast<CSplashDlg*>(LWindow::CreateWindow(PPob_Splash, &top));
    splash->Show();
    splash->OnAnimation(108 + 48 + 36 + 28 + 21 + 10);
    splash->OnAnimation(108 + 48 + 36 + 28 + 21 + 28 + 12);
    written &= SaveWindow(splash, out, "Splash-halfway.png");
    for (UInt32 t = 0; splash->GetStep() < kSplashSteps - 1; t += 50) splash->OnAnimation(t);
    written &= SaveWindow(splash, out, "Splash-end.png");
    delete splash;

    auto* about = dynamic_cast<CRoutaAboutBox*>(
        LWindow::CreateWindow(static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_ABOUT_ID), &top));
    Str255 version = {5, '1', '.', '2', '.', '0'};
    Str255 build = {6, 13, '(', '1', '2', '0', ')'};
    about->SetVersionString(version, build);
    about->Show();
    written &= SaveWindow(about, out, "AboutBox.png");
    delete about;

    auto* message = dynamic_cast<CRoutaMessageBox*>(LWindow::CreateWindow(PPob_MessageDialog, &top));
    Str255 text = {0};
    const std::string& sample = PatchbayMessageTexts()[71];
    text[0] = static_cast<unsigned char>(sample.size());
    sample.copy(reinterpret_cast<char*>(text + 1), sample.size());
    message->SetMessageString(text);
    message->Show();
    written &= SaveWindow(message, out, "MessageBox.png");
    delete message;

    LWindow* confirm =
        LWindow::CreateWindow(static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).CONFIRM_SAVE_ID), &top);
    confirm->Show();
    written &= SaveWindow(confirm, out, "ConfirmBox.png");
    delete confirm;
    // A device whose two inputs are shown as the plugs its outputs feed.
    CTarnNodeList rack;
    rack.SetNickname(DupXMLstr("Rack"));
    rack.SetElementType(2);  // a device, not the computer
    CTarnAudioNode* node = rack.GetAudioNode();
    auto* inputs = new CTarnAudioPlug[2];
    node->SetInPlugNum(2);
    node->SetAudioIn(inputs);
    inputs[0].SetPlugName(DupXMLstr("In 1"));
    inputs[1].SetPlugName(DupXMLstr("In 2"));
    std::vector<CTarnBasePlug*> fed;
    for (int i = 0; i < 2; ++i) {
        inputs[i].SetOwner(node);
        fed.push_back(&inputs[i]);
    }
    auto* connected = dynamic_cast<CConnectedPlugListWindow*>(CConnectedPlugListWindow::CreateWindow(&top));
    connected->SetAudioNode(node);
    connected->SetTitle();
    connected->UpdateList(fed, connected->GetOutList());
    connected->Show();
    written &= SaveWindow(connected, out, "ConnectedPlugList.png");
    delete connected;

    // The main window as it opens on an untitled document, and the progress of an exchange 40% done.
    CRoutaMainWind* main = CRoutaMainWind::Instance();
    Str255 untitled = {8, 'u', 'n', 't', 'i', 't', 'l', 'e', 'd'};
    main->SetDescriptor(untitled);
    main->Show();
    written &= SaveWindow(main, out, "MainWindow.png");
    main->ShowProgressBarWindow(1000);
    main->GetProgressCtrl()->SetPos(400);
    written &= SaveWindow(main->GetProgressBarWind(), out, "ProgressWindow.png");
    main->HideProgressBarWindow();
    // The menus as the main window's commands leave them.
    top.MakeMenuBar();
    LCommander::SwitchTarget(main);
    written &= SaveMenuBar(out, QStringLiteral("File"), "MenuBar-File.png");
    written &= SaveMenuBar(out, QStringLiteral("Device"), "MenuBar-Device.png");
    LCommander::SwitchTarget(&top);
    delete main;
    auto* bandwidth = dynamic_cast<CResourceInfoDialog*>(LWindow::CreateWindow(
        static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_RESOUCE_INFO_ID), &top));
    strResourceInfo firstBus{0, 0, 42.5f};
    strResourceInfo secondBus{1, 0, 12.0f};
    bandwidth->SetPercentage({&firstBus, &secondBus});
    bandwidth->Show();
    written &= SaveWindow(bandwidth, out, "ResourceInfo.png");
    delete bandwidth;
    return written;
}

}  // namespace

int main(int argc, char** argv) { return patchbay_test::RunScreenshots(argc, argv, "routa_screenshots", Render); }
