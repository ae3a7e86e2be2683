/*
 * Both insert functions go through one helper that gives the action its id, fits its font and puts
 * it into the menu; lookup and removal then find the entry by reading the id back from the
 * action's data. The menu itself holds all the state, so there is no table of ids to keep in step
 * with it.
 */
#include "MenuItemIds.h"

#include <algorithm>

#include <QAction>
#include <QMenu>

#include "MarkPlacementQt.h"

namespace menuids {

namespace {

int nextFreeId(const QMenu* menu) {
    // Actions without an id count as -1 and do not raise the maximum: a menu with the ids 3 and 7
    // gives 8, an empty one 1.
    int largest = 0;
    for (const QAction* action : menu->actions()) largest = std::max(largest, itemId(action));
    return largest + 1;
}

// The entry's font stands the marks of its text on their letters (a device's name, "Ре́жисер"), whenever its text
// changes.
void placeMarks(QAction* action) {
    const QFont wanted = platform::FontPlacingMarks(action->font(), action->text());
    // setFont emits changed, which runs this function again through the connection made in
    // place(); the comparison ends that recursion once the wanted font is set.
    if (wanted != action->font()) action->setFont(wanted);
}

QAction* place(QMenu* menu, QAction* action, int id, int index) {
    action->setData(id < 0 ? nextFreeId(menu) : id);
    placeMarks(action);
    QObject::connect(action, &QAction::changed, action, [action] { placeMarks(action); });
    const QList<QAction*> actions = menu->actions();
    if (index < 0 || index >= actions.size())
        menu->addAction(action);
    else
        menu->insertAction(actions.at(index), action);
    return action;
}

}  // namespace

QAction* insertItem(QMenu* menu, const QString& text, int id, int index) {
    return place(menu, new QAction(text, menu), id, index);
}

QAction* insertSubmenu(QMenu* menu, const QString& text, QMenu* submenu, int id, int index) {
    submenu->setTitle(text);
    return place(menu, submenu->menuAction(), id, index);
}

int itemId(const QAction* action) {
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : -1;
}

QAction* findItem(const QMenu* menu, int id) {
    for (QAction* action : menu->actions())
        if (itemId(action) == id) return action;
    return nullptr;
}

void removeItem(QMenu* menu, int id) {
    QAction* action = findItem(menu, id);
    if (action == nullptr) return;
    menu->removeAction(action);
    // A submenu's own action belongs to the submenu.
    if (action->parent() == menu) delete action;
}

}  // namespace menuids
