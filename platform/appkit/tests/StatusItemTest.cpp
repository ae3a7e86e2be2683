/*
 * Drives a status item and its menu as a person would and checks what is shown and which actions
 * run. Most tests script the person: an answer is queued, the menu is opened by a mouse press or a
 * direct call, and the recorded question and the actions that ran are compared. One test switches
 * to Person mode instead and lets a real popup run its event loop. The status bar and the answerer
 * are shared by all tests, so the fixture removes its item and resets the answerer.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "Menus.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSStatusBar.h"
#include "TarnTestEnvironment.h"

namespace {

// Decides by title alone, so one target can serve several items: Refused is turned off while Quit
// stays enabled.
class Refuses : public NSMenuValidation {
public:
    bool validateMenuItem(NSMenuItem* item) override { return item->title() != "Refused"; }
};

class StatusItemTest : public TarnTestEnvironment {
protected:
    // m_item's initializer runs before this body, so the item already exists when the answerer is
    // reset.
    StatusItemTest() { platform::answerer::reset(); }
    ~StatusItemTest() override {
        // The status bar outlives the test, so an item left in it would still be there for the
        // next one.
        NSStatusBar::systemStatusBar()->removeStatusItem(m_item);
        platform::answerer::reset();
    }
    NSStatusItem* m_item = NSStatusBar::systemStatusBar()->statusItemWithLength(NSVariableStatusItemLength);
};

TEST_F(StatusItemTest, WithoutATrayTheItemIsASmallWindowShowingItsTitleAndImage) {
    // The rest holds only where there is no tray, so the test stops here if the platform offers
    // one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    // QImage::save creates no folders, so this empty file is written first to make the icons
    // folder; the picture then replaces it.
    writeFile("/icons/normal.png", "");
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(hostPath("/icons/normal.png"))));
    NSImage image("/icons/normal.png");
    // The file holds 32x32 pixels and the size asked for is 18x18, so the label's 18x18 pixmap
    // below shows that the picture was scaled.
    image.setScalesWhenResized(true);
    image.setSize(NSSize{18, 18});

    m_item->setTitle("Tarn");
    m_item->setImage(&image);

    EXPECT_EQ(m_item->trayIcon(), nullptr);
    QWidget* window = m_item->statusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tarn");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The labels are found by object name, so the window has to keep the names title and image.
    EXPECT_EQ(window->findChild<QLabel*>("title")->text(), "Tarn");
    EXPECT_EQ(window->findChild<QLabel*>("image")->pixmap().size(), QSize(18, 18));
    // In the top right corner of the screen, where a status bar holds its items.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->geometry().top(), screen.top());
    // On a screen 800 wide starting at 0, center().x() is 399 and right() is 799: the window must
    // start at 400 or later and end by 799.
    EXPECT_GT(window->geometry().left(), screen.center().x());
    EXPECT_LE(window->geometry().right(), screen.right());
}

TEST_F(StatusItemTest, AClickValidatesTheMenuShowsItAndRunsThePick) {
    NSMenu menu("Status");
    Refuses target;
    std::vector<std::string> ran;
    auto record = [&ran](NSMenuItem* sender) { ran.push_back(sender->title()); };
    // The menu takes ownership of the item; the returned pointer is only for setting it up
    // further. This item has an action but no target, so nothing can refuse it.
    NSMenuItem* on = menu.addItem(std::make_unique<NSMenuItem>("On", record));
    on->setState(NSOnState);
    menu.addItem(NSMenuItem::separatorItem());
    NSMenuItem* refused = menu.addItem(std::make_unique<NSMenuItem>("Refused", record));
    refused->setTarget(&target);
    menu.addItem(std::make_unique<NSMenuItem>("No action"));
    NSMenuItem* quit = menu.addItem(std::make_unique<NSMenuItem>("Quit", record));
    quit->setTarget(&target);
    m_item->setMenu(&menu);

    // The number counts rows from 0 with the separator included: On 0, separator 1, Refused 2, No
    // action 3, Quit 4. It is queued first because the menu opens and is answered inside
    // sendEvent.
    platform::answerer::queue(platform::Answer::button(4));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_item->statusWindow(), &press);

    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& shown = platform::answerer::asked().front();
    EXPECT_EQ(shown.kind, platform::QuestionKind::Menu);
    ASSERT_EQ(shown.choices.size(), 5u);
    struct Row { const char* text; bool enabled; bool checked; bool separator; };
    // Refused is disabled by its target and No action by having nothing to run, while Quit passed
    // the same target's validation.
    const Row expected[] = {{"On", true, true, false}, {"", false, false, true}, {"Refused", false, false, false},
                            {"No action", false, false, false}, {"Quit", true, false, false}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shown.choices[i].text, expected[i].text) << i;
        EXPECT_EQ(shown.choices[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ(shown.choices[i].checked, expected[i].checked) << i;
        EXPECT_EQ(shown.choices[i].separator, expected[i].separator) << i;
    }
    // Only the picked row may run, and the list still has to hold this single entry after the
    // disabled pick below.
    EXPECT_EQ(ran, std::vector<std::string>{"Quit"});

    // A disabled pick runs nothing.
    platform::answerer::queue(platform::Answer::button(2));
    m_item->popUpStatusItemMenu(&menu);
    EXPECT_EQ(ran, std::vector<std::string>{"Quit"});
}

// What closes a menu while it is open: CancelMenuTracking on its Carbon menu, from its own validation (it is then
// never shown) or from a timer while a person has it open (it closes, and nothing runs).
class Cancels : public NSMenuValidation {
public:
    // Keeps a reference, so the menu has to outlive this target.
    explicit Cancels(NSMenu& menu) : m_menu(menu) {}
    bool validateMenuItem(NSMenuItem*) override {
        CancelMenuTracking(m_menu.carbonMenu(), false, 1);
        // The item itself stays enabled, so a menu that is not shown can only be due to the
        // cancel.
        return true;
    }

private:
    NSMenu& m_menu;
};

TEST_F(StatusItemTest, AMenuClosedWhileItIsValidatedIsNeverShown) {
    NSMenu menu("Status");
    Cancels target(menu);
    int ran = 0;
    menu.addItem(std::make_unique<NSMenuItem>("Open TarnCoupla", [&ran](NSMenuItem*) { ++ran; }))->setTarget(&target);
    // This answer should stay unused: if the menu were shown, it would pick the item and ran would
    // become 1.
    platform::answerer::queue(platform::Answer::button(0));
    EXPECT_FALSE(menu.popUp());
    EXPECT_TRUE(platform::answerer::asked().empty());
    EXPECT_EQ(ran, 0);
    // Outside a tracking the same call closes nothing: the item can still be chosen.
    EXPECT_EQ(CancelMenuTracking(menu.carbonMenu(), false, 1), noErr);
    EXPECT_TRUE(menu.performActionForItemAtIndex(0));
    EXPECT_EQ(ran, 1);
}

TEST_F(StatusItemTest, ClosingTheCarbonMenuClosesThePersonsOpenMenuAndRunsNothing) {
    NSMenu menu("Status");
    int ran = 0;
    menu.addItem(std::make_unique<NSMenuItem>("Open TarnCoupla", [&ran](NSMenuItem*) { ++ran; }));
    m_item->setMenu(&menu);
    platform::answerer::setMode(platform::answerer::Mode::Person);
    // While the menu is open (its loop runs the timer): the program closes it, as the manager does on a bus change.
    QTimer::singleShot(0, [&menu] { CancelMenuTracking(menu.carbonMenu(), false, 1); });
    // A bound for a menu that failed to close, so that the test fails rather than waits for a person.
    QTimer guard;
    // A single-shot timer turns inactive once it fires, which is what the isActive check after
    // popUp relies on.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
    });
    guard.start(5000);
    // Blocks until the menu closes, so both timers have to be set up before it.
    const bool chosen = menu.popUp(10, 10);
    // True only if the menu closed before the 5000 ms guard fired.
    const bool closedInTime = guard.isActive();
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    EXPECT_TRUE(closedInTime);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(Menu, RemovedItemsLeaveTheMenuButStayValid) {
    NSMenu menu;
    NSMenuItem* first = menu.addItem(std::make_unique<NSMenuItem>("First", [](NSMenuItem*) {}));
    NSMenuItem* second = menu.addItem(std::make_unique<NSMenuItem>("Second", [](NSMenuItem*) {}));
    // Inserting at 0 gives Third, First, Second. With First removed, Third is at 0 and Second at
    // 1, the indexes used below.
    NSMenuItem* third = menu.insertItem(std::make_unique<NSMenuItem>("Third"), 0);
    EXPECT_EQ(menu.indexOfItem(third), 0);
    menu.removeItem(first);
    menu.removeItem(first);  // a second removal changes nothing
    EXPECT_EQ(menu.numberOfItems(), 2);
    EXPECT_EQ(menu.indexOfItem(first), -1);
    EXPECT_EQ(menu.itemAtIndex(1), second);
    EXPECT_EQ(first->title(), "First");
    EXPECT_EQ(menu.itemWithTitle("Second"), second);
    EXPECT_FALSE(menu.performActionForItemAtIndex(0));  // no action: disabled
    EXPECT_TRUE(menu.performActionForItemAtIndex(1));
    // Two items are left, so index 5 is out of range and has to answer false.
    EXPECT_FALSE(menu.performActionForItemAtIndex(5));
}

}  // namespace
