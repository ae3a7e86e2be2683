// The menu bar a person sees: one Qt menu bar, a frameless top-level strip across the top of the screen where
// the Mac keeps its menu bar, so windows and their panes keep their global coordinates.
#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include <vector>

#include "Alerts.h"
#include "LApplication.h"
#include "LMenu.h"
#include "QDScreen.h"

namespace {

QPointer<QMenuBar> g_strip;

// The item's choice (menu id in the high 16 bits, item in the low), as PopUpMenuSelect answers.
SInt32 ChoiceOf(MenuID menuID, SInt16 item) {
    return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(menuID)) << 16) | static_cast<UInt16>(item));
}

QString Text(ConstStr255Param pascal) { return QString::fromStdString(TarnUtf8FromPascal(pascal)); }

void RefreshItem(QAction* action, MenuRef menu, MenuItemIndex item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    UInt16 mark = noMark;
    GetItemMark(menu, item, &mark);
    action->setText(Text(text));
    action->setEnabled(IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, item));
    action->setCheckable(mark != noMark);
    action->setChecked(mark != noMark);
}

// The application sets each item's state from the target chain; the shown items follow.
void UpdateFromTargets() {
    if (LApplication::sApplication != nullptr) {
        LApplication::sApplication->UpdateMenus();
    }
    TarnRefreshMenuBar();
}

bool ItemEnabled(MenuID menuID, SInt16 item) {
    const MenuRef menu = GetMenuHandle(menuID);
    return menu != nullptr && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, static_cast<MenuItemIndex>(item));
}

void Choose(MenuID menuID, SInt16 item) {
    // A command key can arrive while the shown states are stale: the choice counts only if the item is enabled now.
    UpdateFromTargets();
    if (!ItemEnabled(menuID, item)) {
        return;
    }
    if (menuID == kHMHelpMenuID) {
        // The system Help menu's items carry no commands: the target knows them by the choice alone.
        SInt32 choice = ChoiceOf(menuID, item);
        if (LCommander* target = LCommander::GetTarget()) {
            target->ProcessCommand(cmd_Nothing, &choice);
        }
        return;
    }
    LMenuBar::SendMenuChoice(ChoiceOf(menuID, item));
}

// The menus shown: the bar's, then the system Help menu when it has items.
std::vector<MenuRef> ShownMenus(const LMenuBar& bar) {
    std::vector<MenuRef> menus;
    for (const LMenu* menu : bar.GetMenus()) {
        menus.push_back(menu->GetMacMenuH());
    }
    const MenuRef help = GetMenuHandle(kHMHelpMenuID);
    if (help != nullptr && CountMenuItems(help) > 0) {
        menus.push_back(help);
    }
    return menus;
}

}  // namespace

void TarnShowMenuBar() {
    TarnHideMenuBar();
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    if (bar == nullptr || bar->GetMenus().empty()) {
        return;
    }
    auto* strip = new QMenuBar;
    strip->setObjectName(QStringLiteral("menuBar"));
    strip->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    strip->setAttribute(Qt::WA_DeleteOnClose);
    strip->setNativeMenuBar(false);
    for (const MenuRef mac : ShownMenus(*bar)) {
        const MenuID menuID = GetMenuID(mac);
        Str255 title;
        QMenu* shown = strip->addMenu(Text(GetMenuTitle(mac, title)));
        shown->setObjectName(QStringLiteral("menu%1").arg(menuID));
        for (SInt16 item = 1; item <= static_cast<SInt16>(CountMenuItems(mac)); ++item) {
            Str255 text;
            GetMenuItemText(mac, static_cast<MenuItemIndex>(item), text);
            if (text[0] == 1 && text[1] == '-') {
                shown->addSeparator();
                continue;
            }
            QAction* action = shown->addAction(Text(text));
            action->setData(ChoiceOf(menuID, item));
            SInt16 key = 0;
            GetItemCmd(mac, static_cast<MenuItemIndex>(item), &key);
            if (key > ' ' && key < 0x7F) {
                action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(QChar(key).toUpper().unicode())));
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            QObject::connect(action, &QAction::triggered, [menuID, item] { Choose(menuID, item); });
        }
        QObject::connect(shown, &QMenu::aboutToShow, [] { UpdateFromTargets(); });
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen != nullptr ? screen->geometry().width() : 1024;
    strip->setGeometry(0, 0, width, GetMBarHeight() > 0 ? GetMBarHeight() : strip->sizeHint().height());
    g_strip = strip;
    TarnRefreshMenuBar();
    strip->show();
}

void TarnRefreshMenuBar() {
    if (g_strip == nullptr) {
        return;
    }
    for (QAction* title : g_strip->actions()) {
        if (title->menu() == nullptr) {
            continue;
        }
        for (QAction* action : title->menu()->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const auto choice = static_cast<UInt32>(action->data().toInt());
            if (const MenuRef menu = GetMenuHandle(static_cast<MenuID>(choice >> 16))) {
                RefreshItem(action, menu, static_cast<MenuItemIndex>(choice & 0xFFFF));
            }
        }
    }
}

void TarnHideMenuBar() {
    if (g_strip != nullptr) {
        // Deleted later: the strip may be in the middle of one of its own menus' signals.
        g_strip->hide();
        g_strip->deleteLater();
        g_strip = nullptr;
    }
}
