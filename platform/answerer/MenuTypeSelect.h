// Type-select in menus, as a Mac's menus offer it: while a menu is open, typing selects the first enabled item
// whose text begins with what was typed, case ignored; a pause of a second starts the search afresh. So a person
// (and a run driven by a keyboard) picks an item by its text rather than by counting arrow keys.
#pragma once

class QObject;

namespace platform {

// Gives type-select to a menu, or to every menu of the application when `target` is the QApplication.
void EnableMenuTypeSelect(QObject* target);

}  // namespace platform
