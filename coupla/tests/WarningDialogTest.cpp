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

// A message longer than the form has room for (a failed load's four lines, its path too long to wrap) is shown
// whole: the window grows so that every line, the first and the last among them, lies inside the message's label
// and the label inside the window, with the button below it. A short one keeps the form's size.
TEST(WarningDialogImplementation, GrowsToShowTheWholeMessage) {
    const QString longLoad = QString::fromUtf8(
        "Failed to load the configuration from file path:\n"
        "/home/person/Tarn/Konzerte des Fr\xC3\xBChjahrs/Orgel_und_Chor_in_der_Stadtkirche_am_Sonntag/"
        "Konzert M\xC3\xA4rz.tnc\n"
        "Devices in template or saved state not available whilst restoring.\n"
        "Not on the network: QD4 \"Rack B \xE2\x80\x93 S\xC3\xBC" "d\" (GUID 4c7e150000000002), RJ6 \"Sal\xC4\x83 Mare\" "
        "(GUID 4c7e150000000003), KSV Device \"Orgel \xE2\x80\x93 Empore\" (GUID 4c7e15f000070001).");
    struct Case {
        const char* what;
        QString message;
        bool formSize;  // the window keeps the form's 450 by 140
    };
    const Case cases[] = {{"a failed load", longLoad, false}, {"a short warning", "The bus was reset.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* warning = WarningDialogImplementation::createWarningDialog("Load configuration failed");
        warning->addMessage(c.message);
        QApplication::processEvents();
        const WarningsDialog& window = *warning->dialog();
        const QLabel& label = *window.messageLabel;
        if (c.formSize) {
            EXPECT_EQ(window.size(), QSize(450, 140));
        }
        // What the text needs, wrapped at the label's width as the label wraps it.
        const QRect needed = label.fontMetrics().boundingRect(QRect(0, 0, label.width(), 100000),
                                                              Qt::TextWordWrap | Qt::AlignCenter, c.message);
        EXPECT_LE(needed.height(), label.height());
        EXPECT_LE(needed.width(), label.width());
        EXPECT_TRUE(window.rect().contains(label.geometry())) << label.geometry().bottom() << " " << window.height();
        EXPECT_TRUE(window.rect().contains(window.closeButton->geometry()));
        EXPECT_GE(window.closeButton->geometry().top(), label.geometry().bottom());
        delete warning;
    }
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
