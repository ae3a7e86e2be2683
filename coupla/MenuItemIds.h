// Menu entries addressed by id, as the menus of this application address them: each entry is a QAction whose
// data is its id. An id the caller does not give is handed out by the menu: one more than the largest in it, never
// 0, which callers keep for entries they place themselves. An entry's text is drawn with its marks on their letters
// (MarkPlacement.h), also after it changes.
#pragma once

#include <QString>

class QAction;
class QMenu;

namespace menuids {

// Inserts an entry at index (appends when index is past the end or negative); id -1 lets the menu choose one.
QAction* insertItem(QMenu* menu, const QString& text, int id = -1, int index = -1);
// Inserts an entry that opens submenu.
QAction* insertSubmenu(QMenu* menu, const QString& text, QMenu* submenu, int id = -1, int index = -1);
// The entry's id; -1 for an entry made elsewhere.
int itemId(const QAction* action);
// The entry with that id, or null.
QAction* findItem(const QMenu* menu, int id);
// Removes and deletes the entry with that id; nothing when there is none.
void removeItem(QMenu* menu, int id);

}  // namespace menuids
