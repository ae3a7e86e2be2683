// The menu bar a person sees: one Qt menu bar inside the program's main window, below its title bar, as Linux
// programs show their menus; the window's title area grows by the bar's height, so its panes keep their place.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <vector>

#include "Alerts.h"
#include "LApplication.h"
#include "LMenu.h"
#include "LWindow.h"
#include "MenuEntryText.h"
#include "MenuTypeSelect.h"
#include "QDScreen.h"
#include "detail/HeldWindowEvents.h"
#include "detail/WindowWidget.h"

namespace {

QPointer<QMenuBar> g_strip;
LWindow* g_host = nullptr;

// A document window: regular (not floating, modal or a tool tip) and resizable.
bool CanHost(const LWindow* window) {
    return window != nullptr && window->HasAttribute(windAttr_Regular) && window->HasAttribute(windAttr_Resizable) &&
           window->Layer() == 0 && window->GetWidget() != nullptr;
}

void Attach(LWindow* window) {
    if (g_strip == nullptr || !CanHost(window)) return;
    g_host = window;
    window->GetWidget()->HoldMenuBar(g_strip);
    window->SetMenuBarHeight(static_cast<SInt16>(g_strip->sizeHint().height()));
    g_strip->show();
}

// The item's choice (menu id in the high 16 bits, item in the low), as PopUpMenuSelect answers.
SInt32 ChoiceOf(MenuID menuID, SInt16 item) {
    return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(menuID)) << 16) | static_cast<UInt16>(item));
}

// A Mac menu's text is its text: an "&" in it is no mnemonic (MenuEntryText.h).
QString Text(ConstStr255Param pascal) {
    return platform::MenuEntryText(QString::fromStdString(TarnUtf8FromPascal(pascal)));
}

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
    // A command key that comes while a click is followed is chosen once the click is over.
    if (detail::HeldForLater(QCoreApplication::instance(), [menuID, item] { Choose(menuID, item); })) return;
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

// The item's command key as a capital letter or sign, or a null character when it has none.
QChar CommandKeyOf(MenuRef menu, SInt16 item) {
    SInt16 key = 0;
    GetItemCmd(menu, static_cast<MenuItemIndex>(item), &key);
    return key > ' ' && key < 0x7F ? QChar(key).toUpper() : QChar();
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
    strip->setNativeMenuBar(false);
    for (const MenuRef mac : ShownMenus(*bar)) {
        const MenuID menuID = GetMenuID(mac);
        Str255 title;
        QMenu* shown = strip->addMenu(Text(GetMenuTitle(mac, title)));
        shown->setObjectName(QStringLiteral("menu%1").arg(menuID));
        // As the Mac's menus do (and the answerer's): typing in the open menu selects the item it begins.
        platform::EnableMenuTypeSelect(shown);
        for (SInt16 item = 1; item <= static_cast<SInt16>(CountMenuItems(mac)); ++item) {
            Str255 text;
            GetMenuItemText(mac, static_cast<MenuItemIndex>(item), text);
            if (text[0] == 1 && text[1] == '-') {
                shown->addSeparator();
                continue;
            }
            QAction* action = shown->addAction(Text(text));
            action->setData(ChoiceOf(menuID, item));
            if (const QChar key = CommandKeyOf(mac, item); !key.isNull()) {
                action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(key.unicode())));
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            QObject::connect(action, &QAction::triggered, [menuID, item] { Choose(menuID, item); });
        }
        QObject::connect(shown, &QMenu::aboutToShow, [] { UpdateFromTargets(); });
    }
    g_strip = strip;
    TarnRefreshMenuBar();
    // The bar goes to the main window when it is already shown, else to the first one shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* shown = dynamic_cast<detail::WindowWidget*>(widget);
        if (g_host == nullptr && shown != nullptr && shown->isVisible()) Attach(shown->Owner());
    }
}

void TarnOfferMenuBarHost(LWindow* window) {
    if (g_host == nullptr) Attach(window);
}

void TarnMenuBarHostGone(LWindow* window) {
    if (window != g_host) return;
    g_host = nullptr;
    // The bar outlives the window's widget, which is deleted later.
    if (g_strip != nullptr) {
        g_strip->hide();
        g_strip->setParent(nullptr);
    }
}

LWindow* TarnMenuBarHost() { return g_host; }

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

bool TarnChooseMenuKey(char key) {
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    if (g_strip == nullptr || bar == nullptr) {
        return false;
    }
    const QChar wanted = QChar(key).toUpper();
    for (const MenuRef mac : ShownMenus(*bar)) {
        for (SInt16 item = 1; item <= static_cast<SInt16>(CountMenuItems(mac)); ++item) {
            if (wanted.isNull() || CommandKeyOf(mac, item) != wanted) {
                continue;
            }
            const MenuID menuID = GetMenuID(mac);
            UpdateFromTargets();
            if (!ItemEnabled(menuID, item)) {
                return false;
            }
            Choose(menuID, item);
            return true;
        }
    }
    return false;
}

void TarnHideMenuBar() {
    if (g_host != nullptr) {
        LWindow* host = g_host;
        g_host = nullptr;
        host->GetWidget()->HoldMenuBar(nullptr);
        host->SetMenuBarHeight(0);
    }
    if (g_strip != nullptr) {
        // Deleted later: the strip may be in the middle of one of its own menus' signals. Until then it is no
        // longer the program's bar.
        g_strip->setObjectName(QString());
        g_strip->hide();
        g_strip->deleteLater();
        g_strip = nullptr;
    }
}
