/*
 * Puts status items on the desktop and opens their menus. Each item picks a tray icon or a corner
 * window once, in its constructor, and a click on either ends in popUpStatusItemMenu. Changes of
 * title or image are stored first and then drawn by refresh, which updates whichever of the two
 * exists. The bar owns the items.
 */
#include "NSStatusBar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "NSImage.h"
#include "NSMenu.h"

namespace {

// Where no tray exists: a small window in the top right corner, as the item would sit in the menu bar.
class StatusWindow : public QWidget {
public:
    // The item is a raw pointer back to the owner of this window.
    explicit StatusWindow(NSStatusItem* item)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_item(item) {
        setObjectName("NSStatusItem");
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        m_icon = new QLabel(this);
        m_icon->setObjectName("image");
        m_text = new QLabel(this);
        m_text->setObjectName("title");
        layout->addWidget(m_icon);
        layout->addWidget(m_text);
    }
    void show(const std::string& title, const NSImage* image) {
        setWindowTitle(QString::fromStdString(title));
        m_text->setText(QString::fromStdString(title));
        m_text->setVisible(!title.empty());
        // A null image clears the old picture, and the hidden label then takes no room in the
        // layout.
        m_icon->setPixmap(image != nullptr ? QPixmap::fromImage(image->image()) : QPixmap());
        m_icon->setVisible(image != nullptr);
        adjustSize();
        // The top right corner of the screen, where a status bar would hold the item.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Uses width(), so it must follow adjustSize: with a right edge of 1919 and a width of
            // 60, the window starts at 1851.
            move(area.right() - width() - 8, area.top());
        }
        // Needs the class name, because the two-argument show above hides the inherited one.
        QWidget::show();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // The menu is read at the click, so setMenu needs no refresh.
        m_item->popUpStatusItemMenu(m_item->menu());
    }

private:
    NSStatusItem* m_item;
    QLabel* m_icon;
    QLabel* m_text;
};

}  // namespace

NSStatusItem::NSStatusItem(double length) : m_length(length) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        // The reason is ignored: any kind of activation opens the menu.
        QObject::connect(m_tray.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason) { popUpStatusItemMenu(m_menu); });
    } else {
        m_window = std::make_unique<StatusWindow>(this);
    }
    // Makes the item appear at once, still without title or image.
    refresh();
}

NSStatusItem::~NSStatusItem() = default;

void NSStatusItem::setTitle(const std::string& title) {
    m_title = title;
    refresh();
}

void NSStatusItem::setImage(NSImage* image) {
    m_image = image;
    refresh();
}

void NSStatusItem::refresh() {
    if (m_tray) {
        m_tray->setToolTip(QString::fromStdString(m_title));
        // The picture is converted now, so a later change to the NSImage itself shows only after
        // another refresh.
        m_tray->setIcon(m_image != nullptr ? QIcon(QPixmap::fromImage(m_image->image())) : QIcon());
        m_tray->show();
    } else {
        // The cast holds because m_window is only ever filled with a StatusWindow.
        static_cast<StatusWindow*>(m_window.get())->show(m_title, m_image);
    }
}

void NSStatusItem::popUpStatusItemMenu(NSMenu* menu) {
    if (menu == nullptr) return;
    const QWidget* anchor = m_window.get();
    // Opens the menu just below the window: at y 30 with height 24, the menu starts at 54. A tray
    // icon gives no anchor, so 0, 0 is passed.
    menu->popUp(anchor != nullptr ? anchor->x() : 0, anchor != nullptr ? anchor->y() + anchor->height() : 0);
}

NSStatusBar* NSStatusBar::systemStatusBar() {
    // Never destroyed: its items hold widgets, which must not outlive the QApplication at process exit.
    static NSStatusBar* bar = new NSStatusBar;
    return bar;
}

NSStatusItem* NSStatusBar::statusItemWithLength(double length) {
    // The constructor is private, which rules out make_unique. The returned pointer survives
    // growth of the vector, as only the unique_ptrs move.
    m_items.push_back(std::unique_ptr<NSStatusItem>(new NSStatusItem(length)));
    return m_items.back().get();
}

void NSStatusBar::removeStatusItem(NSStatusItem* item) {
    // Destroys the item along with its icon or window; a pointer the bar does not hold changes
    // nothing.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [item](const auto& held) { return held.get() == item; }),
                  m_items.end());
}
