// Type-select in an open menu, with the keys a person types: the first enabled item whose text begins with what was
// typed is selected, as the Down key selects it (a submenu stays closed until Right or Return).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include <string>

#include "MenuTypeSelect.h"

namespace {

void type(QMenu& menu, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&menu, &key);
    }
}

class TypeSelect : public ::testing::Test {
protected:
    TypeSelect() {
        for (const char* title : {"Automatic Connection On", "Automatic Connection Off"}) menu.addAction(title);
        menu.addSeparator();
        menu.addAction("Change Sampling Rate...");
        menu.addAction("&Open TarnRouta");
        devices = menu.addMenu("QD4 (Stage Left)");
        devices->addAction("Connect to Mac");
        menu.addAction("Open TarnCoupla");
        // A device's entry with its names isolated, as the menu application writes them.
        menu.addAction(QString::fromUtf8("\u2068KSV Device\u2069 (\u2068Stage Box\u2069)"));
        menu.addAction("Quit Tarn Connection Manager")->setEnabled(false);
        platform::EnableMenuTypeSelect(&menu);
        menu.popup(QPoint(10, 10));
    }
    ~TypeSelect() override { menu.close(); }
    std::string active() const {
        return menu.activeAction() != nullptr ? menu.activeAction()->text().toStdString() : "(none)";
    }

    QMenu menu;
    QMenu* devices = nullptr;
};

TEST_F(TypeSelect, TheTypedTextSelectsTheFirstEnabledItemBeginningWithIt) {
    struct Case { const char* typed; const char* selected; };
    for (const Case& c : {Case{"Open TarnC", "Open TarnCoupla"}, Case{"open tarnr", "&Open TarnRouta"},
                          Case{"Automatic Connection Of", "Automatic Connection Off"},
                          Case{"Automatic", "Automatic Connection On"}, Case{"Ch", "Change Sampling Rate..."},
                          Case{"KSV Device (Stage", "\u2068KSV Device\u2069 (\u2068Stage Box\u2069)"}}) {
        menu.setActiveAction(nullptr);
        type(menu, c.typed);
        EXPECT_EQ(active(), c.selected) << c.typed;
        // Each opening of the menu begins a new search.
        menu.close();
        menu.popup(QPoint(10, 10));
    }
}

TEST_F(TypeSelect, ADisabledItemOrNoMatchLeavesTheSelectionWhereItWas) {
    type(menu, "Ch");
    ASSERT_EQ(active(), "Change Sampling Rate...");
    type(menu, "x");  // "Chx" begins no title
    EXPECT_EQ(active(), "Change Sampling Rate...");
    menu.close();
    menu.popup(QPoint(10, 10));
    type(menu, "Ch");
    menu.close();
    menu.popup(QPoint(10, 10));
    type(menu, "Quit");
    EXPECT_NE(active(), "Quit Tarn Connection Manager");
}

TEST_F(TypeSelect, ASubmenuItemIsSelectedWithItsSubmenuClosed) {
    type(menu, "QD4");
    EXPECT_EQ(active(), "QD4 (Stage Left)");
    EXPECT_FALSE(devices->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);
}

}  // namespace
