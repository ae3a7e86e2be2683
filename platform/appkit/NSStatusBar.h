// The system status bar. A status item is a tray icon where the desktop has a tray, otherwise a small frameless
// window (always on top) showing the same title and image; clicking either shows the item's menu.
#pragma once

#include <memory>
#include <string>
#include <vector>

class NSImage;
class NSMenu;
class QSystemTrayIcon;
class QWidget;

constexpr double NSVariableStatusItemLength = -1;
constexpr double NSSquareStatusItemLength = -2;

class NSStatusItem {
public:
    ~NSStatusItem();
    NSStatusItem(const NSStatusItem&) = delete;
    NSStatusItem& operator=(const NSStatusItem&) = delete;

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    // The image is borrowed; it must outlive its use here.
    NSImage* image() const { return m_image; }
    void setImage(NSImage* image);
    // The menu is borrowed.
    NSMenu* menu() const { return m_menu; }
    void setMenu(NSMenu* menu) { m_menu = menu; }
    bool highlightMode() const { return m_highlight; }
    void setHighlightMode(bool highlight) { m_highlight = highlight; }
    double length() const { return m_length; }

    // Validates and shows the menu, and runs the chosen item: what a click on the item does.
    void popUpStatusItemMenu(NSMenu* menu);

    // How the item is shown on this desktop: a tray icon, or else the status window (one of them is null).
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QWidget* statusWindow() const { return m_window.get(); }

private:
    friend class NSStatusBar;
    explicit NSStatusItem(double length);
    void refresh();

    double m_length;
    std::string m_title;
    NSImage* m_image = nullptr;
    NSMenu* m_menu = nullptr;
    bool m_highlight = false;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QWidget> m_window;
};

class NSStatusBar {
public:
    static NSStatusBar* systemStatusBar();
    // Needs the QApplication. The bar owns the item until removeStatusItem.
    NSStatusItem* statusItemWithLength(double length);
    void removeStatusItem(NSStatusItem* item);

private:
    std::vector<std::unique_ptr<NSStatusItem>> m_items;
};
