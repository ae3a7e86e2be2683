// Renders the connection manager's status item with its menu, its four windows and alert panels to PNG files in
// the folder given as the only argument. It runs as the staged application (its bundle, string table and
// interface file), without a network: the core is made but not started.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include "CFBundle.h"
#include "CFURL.h"
#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMConfirmWindow.h"
#include "CTarnCMDeterWindow.h"
#include "CTarnCMFSWindow.h"
#include "CTarnCMPBWindow.h"
#include "AlertPanelChoice.h"
#include "CTarnAlertPanel.h"
#include "DialogNib.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "SampleRateNote.h"
#include "WindowShots.h"

namespace {

constexpr const char* kApplication = "/Applications/Tarn Tools/TarnManager.app";

void runAsTheApplication() {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(kApplication),
                                                           static_cast<CFIndex>(std::strlen(kApplication)), true);
    TarnCFBundleSetMainBundleURL(url);
    CFRelease(url);
}

// The status menu as a person sees it: validated, with its check marks, under the status item; written with the
// size of the two windows together.
bool saveStatusItemWithMenu(CTarnCMAppCtrl& controller, const QDir& out, const char* name) {
    NSMenu& menu = *controller.m_StatusBarMenu;
    menu.update();
    QMenu shown;
    for (int i = 0; i < menu.numberOfItems(); ++i) {
        NSMenuItem* item = menu.itemAtIndex(i);
        if (item->isSeparatorItem()) {
            shown.addSeparator();
            continue;
        }
        QAction* action = shown.addAction(QString::fromStdString(item->title()));
        action->setCheckable(item->state() == NSOnState);  // a mark only where the item carries one
        action->setChecked(item->state() == NSOnState);
        action->setEnabled(item->isEnabled());
    }
    shown.ensurePolished();
    shown.adjustSize();
    const QPixmap menuImage = shown.grab();
    QWidget* status = controller.statusItem()->statusWindow();
    const QPixmap statusImage = status != nullptr ? status->grab() : QPixmap();
    const QSize statusSize = status != nullptr ? status->size() : QSize(0, 0);
    const QSize windows(std::max(shown.width(), statusSize.width()), statusSize.height() + shown.height());
    QImage image(std::max(menuImage.width(), statusImage.width()), statusImage.height() + menuImage.height(),
                 QImage::Format_ARGB32);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, statusImage);
    painter.drawPixmap(0, statusImage.height(), menuImage);
    painter.end();
    return tarn_shots::Save(out, name, image, windows);
}

bool save(QWidget* widget, const QDir& out, const char* name) {
    widget->show();
    QApplication::processEvents();  // a window laid out again (the rate window's note) takes its new size
    return tarn_shots::SaveWidget(out, name, widget);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: manager_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    runAsTheApplication();
    bool written = true;
    try {
        CTarnCMAppCtrl::Seams seams;
        seams.initCore = [](CTarnCMApp&) { return true; };  // no network: the core is not started
        CTarnCMAppCtrl controller(seams);
        controller.awakeFromNib();
        controller.autoConnect(true);
        controller.statusItem()->setImage(controller.connectedImage());
        controller.core()->m_devices.resize(2);
        written &= saveStatusItemWithMenu(controller, out, "StatusMenu.png");

        CTarnCMApp& core = *controller.core();
        core.m_sampleRate = 48000;
        core.OpenFSWindow();
        written &= core.m_fsWindow != nullptr && save(TarnNibWidget(core.m_fsWindow->window()), out, "SampleRate.png");
        // A rate that leaves devices out: the window takes the height of its note.
        if (core.m_fsWindow != nullptr) {
            if (auto* popup = TarnNibWidget(core.m_fsWindow->window())->findChild<QComboBox*>("ppbt"))
                popup->setCurrentIndex(3);  // 96 kHz
            core.m_fsWindow->SetNote(
                "The change loads the preset \"Studio 96000\".\nAt 96 kHz the VTR08, the VTR08 \"Drums\" and the "
                "VTR08 \"Keys\" are left out: they run at 44.1 and 48 kHz only.\nAt 96 kHz the QD4 (GUID "
                "4c7e1500000a0d42) "
                "and the KSV Device \"\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80\" are left "
                "out: the preset for that rate has no place for them.");
            written &= save(TarnNibWidget(core.m_fsWindow->window()), out, "SampleRateNote.png");
            // A note naming some fifty devices a change leaves out, as on the 62-device studio: it scrolls, and the
            // window keeps its buttons on the screen.
            std::string many = "The change loads the preset \"Studio 96000\".\nAt 96 kHz ";
            for (int device = 1; device <= 50; ++device) {
                char guid[17];
                std::snprintf(guid, sizeof guid, "7a300800000000%02x", device);
                many += std::string(device == 1 ? "" : device == 50 ? " and " : ", ") + "the VTR08 (" + guid + ")";
            }
            many += " are left out: they run at 44.1 and 48 kHz only.";
            core.m_fsWindow->SetNote(many);
            written &= save(TarnNibWidget(core.m_fsWindow->window()), out, "SampleRateManyLeftOut.png");
            // A rate no preset holds the network's devices at.
            core.m_fsWindow->SetNote(noPresetNote(96000, PresetCoverage(), {}));
            written &= save(TarnNibWidget(core.m_fsWindow->window()), out, "SampleRateNoPreset.png");
        }
        core.CloseFSWindow();

        std::unique_ptr<CTarnCMPBWindow> progress(makeDialogWindow<CTarnCMPBWindow>(CFSTR("ProgressBarDialog")));
        progress->SetProgressBarTitle("Tarn Test Node A");
        progress->ProgressIdle(420);
        written &= save(TarnNibWidget(progress->window()), out, "Progress.png");

        std::unique_ptr<CTarnCMDeterWindow> notice(makeDialogWindow<CTarnCMDeterWindow>(CFSTR("DeterDialog")));
        written &= save(TarnNibWidget(notice->window()), out, "Notice.png");

        std::unique_ptr<CTarnCMConfirmWindow> question(makeDialogWindow<CTarnCMConfirmWindow>(CFSTR("ConfirmDialog")));
        written &= save(TarnNibWidget(question->window()), out, "Question.png");

        NSPanel* panel = createAlertPanel(kAlertConnectionFailed, 1005, "Studio 48000",
                                          "Insufficient isochronous channels or bus bandwidth.\nThe bus has no room "
                                          "left for the streams of the VTR08 (GUID 7a30080000b37e01).");
        written &= save(panel->window(), out, "AlertPanel.png");
        NSReleaseAlertPanel(panel);
        NSPanel* notes = createAlertPanel(kAlertNotice, kNoticePresetLeavesDevicesOut, "",
                                           "The preset \"Studio 48000\" was made for other devices: the KSV "
                                           "Device \"\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80\" is not in it "
                                           "and keeps its own settings.\nDevices on another "
                                           "FireWire interface are not managed: the ZK16 and the Second.");
        written &= save(notes->window(), out, "AlertPanelNotice.png");
        NSReleaseAlertPanel(notes);
        NSPanel* stopped = createAlertPanel(kAlertNotice, kNoticeStreamsStopped, "",
                                            "The bus has no room left for the streams of the computer, the QD4 and "
                                            "the KSV: another bus client took it at a bus reset, and they stopped.\n"
                                            "No longer connected: the QD4 and the KSV.");
        written &= save(stopped->window(), out, "AlertPanelStreamsStopped.png");
        NSReleaseAlertPanel(stopped);
        NSPanel* refused = createAlertPanel(kAlertRateRefused, kRefusedNoPresetAtRate, "");
        written &= save(refused->window(), out, "AlertPanelRateRefused.png");
        NSReleaseAlertPanel(refused);
        // The panel that ends an application that cannot start, on a studio whose file could not be read.
        CTarnAlertPanel* cannotStart = CTarnAlertPanel::sharedAlertPanel();
        cannotStart->myAlertPanel(1, "String.AppEnd", "", "String.Studio.Unreadable",
                                  "/home/a/Studios/studio.json: controllers[0].nodes[2].model: unknown device model "
                                  "\"harp\"",
                                  "String.OK", "", "");
        written &= save(cannotStart->floatingPanel()->window(), out, "AlertPanelCannotStart.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "manager_screenshots: %s\n", e.what());
        return 1;
    }
    return written ? 0 : 1;
}
