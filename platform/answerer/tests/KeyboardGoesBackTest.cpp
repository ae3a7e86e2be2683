// Windows that give the keyboard back as they go, once a program has asked for it: a window of its own closed gives
// the keyboard to the window that had it when it showed; one that another window took the keyboard from meanwhile
// leaves it there; menus come and go without a word.
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include "Answerer.h"

namespace {

class KeyboardGoesBack : public ::testing::Test {
protected:
    KeyboardGoesBack() {
        platform::GiveTheKeyboardBackAsWindowsGo();
        // Installed once per application: a second call changes nothing.
        platform::GiveTheKeyboardBackAsWindowsGo();
        m_main.show();
        activate(&m_main);
    }

    static void activate(QWidget* window) {
        window->activateWindow();
        QApplication::processEvents();
    }
    // The window closes, and Qt and the rule have handled its going.
    static void close(QWidget* window) {
        window->close();
        QApplication::processEvents();
    }

    QWidget m_main;
};

TEST_F(KeyboardGoesBack, AWindowClosedGivesItToTheWindowThatHadItAsItShowed) {
    ASSERT_EQ(QApplication::activeWindow(), &m_main);
    QDialog dialog;
    QWidget plain;
    for (QWidget* window : {static_cast<QWidget*>(&dialog), &plain}) {
        window->show();
        activate(window);
        ASSERT_EQ(QApplication::activeWindow(), window);
        close(window);
        EXPECT_EQ(QApplication::activeWindow(), &m_main) << window->metaObject()->className();
    }
}

TEST_F(KeyboardGoesBack, TwoWindowsClosedInTurnGiveItBackDownToTheFirst) {
    QDialog outer;
    outer.show();
    activate(&outer);
    QDialog inner;
    inner.show();
    activate(&inner);
    close(&inner);
    EXPECT_EQ(QApplication::activeWindow(), &outer);
    close(&outer);
    EXPECT_EQ(QApplication::activeWindow(), &m_main);
}

TEST_F(KeyboardGoesBack, AWindowThatTookItMeanwhileKeepsIt) {
    QDialog first;
    first.show();
    activate(&first);
    QWidget other;
    other.show();
    activate(&other);
    // The first window goes while another has the keyboard: it stays there.
    close(&first);
    EXPECT_EQ(QApplication::activeWindow(), &other);
    close(&other);
}

TEST_F(KeyboardGoesBack, AMenuComesAndGoesWithoutMovingIt) {
    QDialog dialog;
    dialog.show();
    activate(&dialog);
    QMenu menu;
    menu.addAction("Item");
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    menu.hide();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    close(&dialog);
    EXPECT_EQ(QApplication::activeWindow(), &m_main);
}

}  // namespace
