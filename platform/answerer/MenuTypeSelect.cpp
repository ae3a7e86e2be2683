#include "MenuTypeSelect.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "BidiIsolation.h"

namespace platform {
namespace {

// What a pause between two keys ends: the typing of one title.
constexpr qint64 kTypingPauseMs = 1000;

// An item's text as the menu shows it: "&" marks the next character as its mnemonic, "&&" is one "&"; the marks that
// isolate a name in it show nothing, so a person types the name as it reads.
QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return QString::fromStdString(WithoutIsolation(shown.toStdString()));
}

class TypeSelect : public QObject {
public:
    explicit TypeSelect(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr) return false;
        // Each opening of a menu begins a search of its own.
        if (event->type() == QEvent::Show && menu == m_menu) m_typed.clear();
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Command keys and the menu's own keys (arrows, Return, Escape) stay the menu's.
        if ((key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != 0) return false;
        const QString typed = key->text();
        if (typed.size() != 1 || !typed[0].isPrint()) return false;
        if (m_menu != menu || !m_sinceLastKey.isValid() || m_sinceLastKey.elapsed() > kTypingPauseMs) m_typed.clear();
        // A space begins no title: on its own it is the menu's (it chooses the selected item).
        if (m_typed.isEmpty() && typed[0].isSpace()) return false;
        m_menu = menu;
        m_sinceLastKey.restart();
        m_typed += typed;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
            if (shownText(action->text()).startsWith(m_typed, Qt::CaseInsensitive)) {
                moveTo(*menu, action);
                break;
            }
        }
        // Nothing begins so: the selection stays where it was.
        return true;
    }

private:
    // Moves the selection as the Down key does, which selects an item without opening its submenu (setting the
    // active action directly would open it, and the next key typed would go to the submenu).
    static void moveTo(QMenu& menu, QAction* action) {
        for (qsizetype step = 0; step <= menu.actions().size() && menu.activeAction() != action; ++step) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(&menu, &down);
        }
    }

    QPointer<QMenu> m_menu;
    QString m_typed;
    QElapsedTimer m_sinceLastKey;
};

}  // namespace

void EnableMenuTypeSelect(QObject* target) {
    if (target != nullptr) target->installEventFilter(new TypeSelect(target));
}

}  // namespace platform
