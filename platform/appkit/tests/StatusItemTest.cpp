#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSStatusBar.h"
#include "TarnTestEnvironment.h"

namespace {

class Refuses : public NSMenuValidation {
public:
    bool validateMenuItem(NSMenuItem* item) override { return item->title() != "Refused"; }
};

class StatusItemTest : public TarnTestEnvironment {
protected:
    StatusItemTest() { platform::answerer::reset(); }
    ~StatusItemTest() override {
        NSStatusBar::systemStatusBar()->removeStatusItem(m_item);
        platform::answerer::reset();
    }
    NSStatusItem* m_item = NSStatusBar::systemStatusBar()->statusItemWithLength(NSVariableStatusItemLength);
};

TEST_F(StatusItemTest, WithoutATrayTheItemIsASmallWindowShowingItsTitleAndImage) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    writeFile("/icons/normal.png", "");
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(hostPath("/icons/normal.png"))));
    NSImage image("/icons/normal.png");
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
    EXPECT_EQ(window->findChild<QLabel*>("title")->text(), "Tarn");
    EXPECT_EQ(window->findChild<QLabel*>("image")->pixmap().size(), QSize(18, 18));
    // In the top right corner of the screen, where a status bar holds its items.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->geometry().top(), screen.top());
    EXPECT_GT(window->geometry().left(), screen.center().x());
    EXPECT_LE(window->geometry().right(), screen.right());
}

TEST_F(StatusItemTest, AClickValidatesTheMenuShowsItAndRunsThePick) {
    NSMenu menu("Status");
    Refuses target;
    std::vector<std::string> ran;
    auto record = [&ran](NSMenuItem* sender) { ran.push_back(sender->title()); };
    NSMenuItem* on = menu.addItem(std::make_unique<NSMenuItem>("On", record));
    on->setState(NSOnState);
    menu.addItem(NSMenuItem::separatorItem());
    NSMenuItem* refused = menu.addItem(std::make_unique<NSMenuItem>("Refused", record));
    refused->setTarget(&target);
    menu.addItem(std::make_unique<NSMenuItem>("No action"));
    NSMenuItem* quit = menu.addItem(std::make_unique<NSMenuItem>("Quit", record));
    quit->setTarget(&target);
    m_item->setMenu(&menu);

    platform::answerer::queue(platform::Answer::button(4));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_item->statusWindow(), &press);

    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& shown = platform::answerer::asked().front();
    EXPECT_EQ(shown.kind, platform::QuestionKind::Menu);
    ASSERT_EQ(shown.choices.size(), 5u);
    struct Row { const char* text; bool enabled; bool checked; bool separator; };
    const Row expected[] = {{"On", true, true, false}, {"", false, false, true}, {"Refused", false, false, false},
                            {"No action", false, false, false}, {"Quit", true, false, false}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shown.choices[i].text, expected[i].text) << i;
        EXPECT_EQ(shown.choices[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ(shown.choices[i].checked, expected[i].checked) << i;
        EXPECT_EQ(shown.choices[i].separator, expected[i].separator) << i;
    }
    EXPECT_EQ(ran, std::vector<std::string>{"Quit"});

    // A disabled pick runs nothing.
    platform::answerer::queue(platform::Answer::button(2));
    m_item->popUpStatusItemMenu(&menu);
    EXPECT_EQ(ran, std::vector<std::string>{"Quit"});
}

TEST(Menu, RemovedItemsLeaveTheMenuButStayValid) {
    NSMenu menu;
    NSMenuItem* first = menu.addItem(std::make_unique<NSMenuItem>("First", [](NSMenuItem*) {}));
    NSMenuItem* second = menu.addItem(std::make_unique<NSMenuItem>("Second", [](NSMenuItem*) {}));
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
    EXPECT_FALSE(menu.performActionForItemAtIndex(5));
}

}  // namespace
