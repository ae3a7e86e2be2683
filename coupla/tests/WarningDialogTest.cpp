// The warning window and the About box: their forms as the application lays them out, a window that replaces its
// message, goes away whole when closed and never ends the application.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "About.h"
#include "Answerer.h"
#include "WarningDialogImplementation.h"
#include "WarningsDialog.h"

namespace {

struct WidgetCase {
    const char* objectName;
    const char* className;
    QRect geometry;
};

void expectWidgets(const QWidget& form, const std::vector<WidgetCase>& widgets) {
    for (const WidgetCase& c : widgets) {
        const auto* widget = form.findChild<QWidget*>(QString::fromUtf8(c.objectName));
        ASSERT_NE(widget, nullptr) << c.objectName;
        EXPECT_STREQ(widget->metaObject()->className(), c.className) << c.objectName;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.objectName;
        EXPECT_EQ(widget->parentWidget(), &form) << c.objectName;
    }
}

TEST(WarningsDialogForm, KeepsItsNamesSizesAndGeometry) {
    WarningsDialog form;
    EXPECT_EQ(form.objectName(), "WarningsDialog");
    EXPECT_EQ(form.windowTitle(), "Warnings");
    EXPECT_EQ(form.minimumSize(), QSize(450, 140));
    EXPECT_EQ(form.maximumSize(), QSize(450, 140));
    EXPECT_EQ(form.baseSize(), QSize(450, 140));
    EXPECT_EQ(form.size(), QSize(450, 140));
    EXPECT_EQ(form.font().family(), "Lucida Grande");
    EXPECT_FALSE(form.isSizeGripEnabled());
    EXPECT_FALSE(form.isModal());
    expectWidgets(form, {{"pixmapLabel1", "QLabel", QRect(10, 10, 40, 40)},
                         {"messageLabel", "QLabel", QRect(60, 10, 340, 90)},
                         {"closeButton", "QPushButton", QRect(360, 100, 80, 32)}});
    EXPECT_EQ(form.messageLabel->text(), "warningmessagegoeshere");
    EXPECT_EQ(form.messageLabel->minimumSize(), QSize(330, 0));
    EXPECT_EQ(form.messageLabel->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(form.messageLabel->wordWrap());
    EXPECT_EQ(form.closeButton->text(), "Close");
    EXPECT_EQ(form.pixmapLabel1->pixmap().size(), QSize(40, 39));
    EXPECT_FALSE(form.pixmapLabel1->hasScaledContents());
}

TEST(AboutForm, KeepsItsNamesSizesAndGeometry) {
    About form;
    EXPECT_EQ(form.objectName(), "About");
    EXPECT_EQ(form.windowTitle(), "About Tarn Coupla");
    EXPECT_EQ(form.minimumSize(), QSize(270, 240));
    EXPECT_EQ(form.maximumSize(), QSize(270, 240));
    EXPECT_EQ(form.size(), QSize(270, 240));
    expectWidgets(form, {{"TarnLogo", "QLabel", QRect(10, 15, 250, 130)},
                         {"textLabel1", "QLabel", QRect(0, 160, 270, 20)},
                         {"textLabel2", "QLabel", QRect(10, 180, 250, 50)}});
    EXPECT_EQ(form.textLabel1->text(), "<p align=\"center\"><b>Tarn Coupla 1.2.0</b></p>");
    EXPECT_EQ(form.TarnLogo->pixmap().size(), QSize(128, 128));
    EXPECT_EQ(form.TarnLogo->alignment(), Qt::AlignCenter);
}

TEST(WarningDialogImplementation, ShowsAtOnceWithItsCaptionAndTheLastMessage) {
    auto* warning = WarningDialogImplementation::createWarningDialog("Errors connecting device VTR-08");
    warning->addMessage("first");
    warning->addMessage("second");
    EXPECT_TRUE(warning->dialog()->isVisible());
    EXPECT_FALSE(warning->dialog()->isModal());
    EXPECT_EQ(warning->dialog()->windowTitle(), "Errors connecting device VTR-08");
    EXPECT_EQ(warning->dialog()->messageLabel->text(), "second");
    EXPECT_EQ(warning->dialog()->closeButton->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(warning->dialog()->focusWidget(), warning->dialog()->closeButton);
    delete warning;
}

TEST(WarningDialogImplementation, CloseDeletesTheWindowItsParentAndItself) {
    QPointer<WarningDialogImplementation> warning = WarningDialogImplementation::createWarningDialog("Warnings");
    QPointer<WarningsDialog> window = warning->dialog();
    QPointer<QWidget> parent = window->parentWidget();
    ASSERT_FALSE(parent.isNull());
    EXPECT_FALSE(parent->isVisible());

    window->closeButton->click();
    // The click is still being handled: nothing may go from under it yet.
    EXPECT_FALSE(warning.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(warning.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(parent.isNull());
}

// A warning window takes the keyboard when it shows; closed, it gives the keyboard back to the window that had it
// (the menu bar), so the menu bar's keys work again without a click first.
TEST(WarningDialogImplementation, ClosedGivesTheKeyboardBackToTheWindowThatHadIt) {
    // As the menu application has it for every window of its own.
    platform::GiveTheKeyboardBackAsWindowsGo();
    QWidget menuBar;
    menuBar.show();
    menuBar.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &menuBar);

    auto* warning = WarningDialogImplementation::createWarningDialog("Errors connecting device VTR08");
    warning->dialog()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), warning->dialog());
    warning->dialog()->closeButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &menuBar);
}

// Counts what would end the event loop behind the test's back: the application's quit, and its last window
// closing.
class QuitWatch : public QObject {
public:
    QuitWatch() {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] { ++seen; });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Quit) ++seen;
        return false;
    }
    int seen = 0;
};

TEST(WarningDialogImplementation, ClosingTheLastWindowDoesNotEndTheApplication) {
    ASSERT_TRUE(QApplication::quitOnLastWindowClosed());
    QuitWatch watch;
    auto* warning = WarningDialogImplementation::createWarningDialog("Warnings");
    QTimer::singleShot(0, warning->dialog()->closeButton, [warning] {
        warning->dialog()->closeButton->click();
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(watch.seen, 0);
}

}  // namespace
