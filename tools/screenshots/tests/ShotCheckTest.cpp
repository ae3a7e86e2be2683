// The screenshot check on windows saved as the renderers save theirs: a window whose frame is drawn round nothing,
// or whose picture is not the size its layout gives it, fails; a window drawn whole passes, also one whose layout
// fixes its size beyond its form's rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "LCaption.h"
#include "LWindow.h"
#include "ShotCheck.h"
#include "UQDGlobals.h"
#include "WindowShots.h"
#include "ui_ShotForm.h"

namespace {

using tarn_shots::CheckFolder;

// A 300 x 200 PowerPlant window, shown, with a caption inside when asked.
std::unique_ptr<LWindow> MakeWindow(bool withCaption) {
    UQDGlobals::InitializeToolbox();
    SWindowInfo info;
    info.title = "Shot";
    info.bounds = {100, 100, 300, 400};
    auto window = std::make_unique<LWindow>(info, nullptr);
    if (withCaption) {
        SPaneInfo pane = PaneInfoAt(1, 20, 20, 200, 20);
        pane.superView = window.get();
        new LCaption(pane, "Something to see");
    }
    window->Show();
    window->UpdatePort();
    return window;
}

class ShotForm : public QDialog, public Ui::ShotForm {
public:
    ShotForm() { setupUi(this); }
};

// Saves one window into the folder as "shot.png" through the renderers' call; false when it could not.
using SaveOne = std::function<bool(const QDir&)>;

struct ShotCase {
    const char* window;
    SaveOne save;
    // The start of the check's one fault, or empty when the shot passes.
    QString fault;
};

const QString kShot = QStringLiteral("shot.png");

// The window at its size, or resized to content size first.
bool SavePowerPlant(bool withCaption, QSize content, const QDir& folder) {
    const std::unique_ptr<LWindow> window = MakeWindow(withCaption);
    if (content.isValid()) {
        window->ResizeWindowTo(static_cast<SInt16>(content.width()), static_cast<SInt16>(content.height()));
        window->UpdatePort();
    }
    return tarn_shots::SaveWidget(folder, kShot, window->GetWidget());
}

// The Qt window shown at its size, or at size when given.
bool SaveShown(QWidget& window, QSize size, const QDir& folder) {
    if (size.isValid()) window.resize(size);
    window.show();
    return tarn_shots::SaveWidget(folder, kShot, &window);
}

bool SaveForm(QSize size, const QDir& folder) {
    ShotForm form;
    return SaveShown(form, size, folder);
}

// The form's widgets in a layout that fixes the window's size, with a note that wraps onto more lines than the
// form's rectangle holds: the window grows by it, as a window showing a long note does.
bool SaveFormGrownByItsNote(const QDir& folder) {
    ShotForm form;
    auto* rows = new QVBoxLayout(&form);
    rows->setSizeConstraint(QLayout::SetFixedSize);
    form.messageLabel->setWordWrap(true);
    form.messageLabel->setText(QStringLiteral("A note long enough to wrap onto several lines, so that the window "
                                              "it is shown in must grow beyond the rectangle of its form."));
    rows->addWidget(form.messageLabel);
    rows->addWidget(form.okButton);
    return SaveShown(form, QSize(), folder);
}

const ShotCase kCases[] = {
    {"a PowerPlant window with a caption", [](const QDir& f) { return SavePowerPlant(true, QSize(), f); }, {}},
    {"a PowerPlant window with nothing inside its frame",
     [](const QDir& f) { return SavePowerPlant(false, QSize(), f); },
     QStringLiteral("shot.png is blank inside its frame")},
    {"a PowerPlant window too narrow for its caption",
     [](const QDir& f) { return SavePowerPlant(true, QSize(100, 50), f); },
     QStringLiteral("shot.png is 102 x 74, its window as its pane tree lays it out 222 x 74")},
    {"a form at the size it lays its window out at", [](const QDir& f) { return SaveForm(QSize(), f); }, {}},
    {"a form cut to half its size", [](const QDir& f) { return SaveForm(QSize(120, 60), f); },
     QStringLiteral("shot.png is 120 x 60, its window as its form ")},
    {"a form whose layout fixes its size, grown by a long note", SaveFormGrownByItsNote, {}},
    {"a window too small for a button placed in it",
     [](const QDir& f) {
         QDialog window;
         (new QPushButton(QStringLiteral("Far"), &window))->setGeometry(60, 50, 80, 24);
         return SaveShown(window, QSize(100, 80), f);
     },
     QStringLiteral("shot.png is 100 x 80, its window as what it holds lays it out 140 x 80")},
    {"a text view with nothing inside its frame",
     [](const QDir& f) {
         QTextBrowser empty;
         return SaveShown(empty, QSize(200, 100), f);
     },
     QStringLiteral("shot.png is blank inside its frame")},
    {"a window with nothing in it",
     [](const QDir& f) {
         QDialog empty;
         return SaveShown(empty, QSize(100, 80), f);
     },
     QStringLiteral("shot.png is blank")},
};

TEST(ShotCheck, FailsEachWindowNotDrawnWholeAndPassesTheRest) {
    for (const ShotCase& shot : kCases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(shot.save(QDir(folder.path()))) << shot.window;
        const tarn_shots::FolderCheck check = CheckFolder(QDir(folder.path()));
        EXPECT_EQ(check.shots, 1) << shot.window;
        if (shot.fault.isEmpty()) {
            EXPECT_EQ(check.faults, QStringList()) << shot.window << ": " << check.faults.join('\n').toStdString();
        } else {
            ASSERT_EQ(check.faults.size(), 1) << shot.window << ": " << check.faults.join('\n').toStdString();
            EXPECT_TRUE(check.faults[0].startsWith(shot.fault)) << shot.window << ": " << check.faults[0].toStdString();
        }
    }
}

TEST(ShotCheck, FailsAPictureNobodyListedAndAShotNobodyWrote) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir dir(folder.path());
    ASSERT_TRUE(SaveForm(QSize(), dir));
    QImage stray(10, 10, QImage::Format_ARGB32);
    stray.fill(Qt::red);
    ASSERT_TRUE(stray.save(dir.filePath(QStringLiteral("stray.png"))));
    ASSERT_TRUE(dir.remove(kShot));
    const QStringList expected{QStringLiteral("shot.png is missing or not a PNG"),
                               QStringLiteral("stray.png was written but not listed with its window")};
    EXPECT_EQ(CheckFolder(dir).faults, expected);
}

}  // namespace
