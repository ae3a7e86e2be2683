/*
 * Loads Qt Designer window definitions from a bundle and presents them through Carbon's window,
 * control, icon and event calls. A WindowRef is the address of a NibWindow and a ControlRef that
 * of a QWidget; both are looked up among the live windows before use, so a handle no longer listed
 * reaches no widget. Clicks, popup choices and close requests become events that travel through
 * the window's handlers, newest first, and end at a standard handler. A handler may dispose of its
 * own window on the way, so code that follows a dispatch must not read the window again.
 */
#include "CarbonNibs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QUiLoader>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Answerer.h"
#include "CFDictionary.h"
#include "CFURL.h"
#include "HostPath.h"
#include "MarkPlacementQt.h"
#include "TarnCFStringText.h"

// An interface file is the folder "<name>.nib" in the bundle's resources, one Designer file per window.
struct OpaqueIBNibRef {
    CFBundleRef bundle;  // retained
    CFStringRef folder;  // "<name>.nib"
};

struct NibWindow;

// One installed handler. Whoever deletes it must first take it out of Handlers(), since that set
// is what tells a live pointer from a stale one.
struct OpaqueEventHandlerRef {
    NibWindow* window;
    EventHandlerUPP proc;
    std::vector<EventTypeSpec> types;
    void* userData;
};

struct OpaqueEventRef {
    UInt32 eventClass;
    UInt32 eventKind;
    HICommand command;
    WindowRef window;
};

// One dispatch: the handlers that take the event, newest first, and how far the chain has got.
struct OpaqueEventHandlerCallRef {
    std::vector<EventHandlerRef> chain;
    std::size_t next = 0;
};

struct OpaqueIconRef {
    QImage image;
    int references = 1;
};

// A window is the top-level widget; its handle is its own record, never a QuickDraw window.
struct NibWindow {
    std::unique_ptr<QWidget> widget;
    // Borrowed from the widget tree above. An entry must go before its widget is deleted, because
    // LiveControl takes a listed pointer as alive.
    std::vector<std::pair<ControlID, QWidget*>> controls;
    std::vector<EventHandlerRef> handlers;  // in installation order
    WindowClass windowClass = kDocumentWindowClass;
    bool placed = false;  // shown once, so placed on the screen
};

namespace {

std::set<NibWindow*>& Windows() {
    static std::set<NibWindow*> windows;
    return windows;
}

// Compares the address and never reads through it, so a disposed WindowRef gives null instead of
// touching freed memory.
NibWindow* Live(WindowRef window) {
    auto* w = reinterpret_cast<NibWindow*>(window);
    return Windows().count(w) != 0 ? w : nullptr;
}

// A control handle is its widget; it is valid while some live window holds it.
QWidget* LiveControl(ControlRef control) {
    auto* widget = reinterpret_cast<QWidget*>(control);
    for (NibWindow* w : Windows()) {
        for (const auto& [id, c] : w->controls) {
            if (c == widget) return widget;
        }
    }
    return nullptr;
}

NibWindow* WindowOfControl(QWidget* control) {
    for (NibWindow* w : Windows()) {
        for (const auto& [id, c] : w->controls) {
            if (c == control) return w;
        }
    }
    return nullptr;
}

std::set<EventHandlerRef>& Handlers() {
    static std::set<EventHandlerRef> handlers;
    return handlers;
}

// The close box asks the window's handlers instead of closing the widget at once.
class CloseFilter : public QObject {
public:
    CloseFilter(NibWindow* window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        // Qt closes a widget whose close event stays accepted. Ignoring it leaves the decision to
        // the handlers, and the standard one merely hides the window.
        event->ignore();
        // May dispose of the window (and this filter with it): nothing of either is used afterwards.
        TarnNibSendClose(reinterpret_cast<WindowRef>(m_window));
        return true;
    }

private:
    NibWindow* m_window;
};

// A window keeps within the screen's available area, as the Mac's window manager keeps a window it places: as it is
// first shown, and whenever it grows while shown (a text laid out again, the window taking the height it needs), it
// moves up and left as far as it must, never above or left of the area, so that its bottom and its buttons stay
// where a person can reach them.
void KeepOnScreen(QWidget* widget) {
    const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = widget->frameGeometry();
    QPoint at = frame.topLeft();
    // Both right edges are inclusive, so their difference is the exact overhang: a frame ending at
    // 1499 in an area ending at 1439 moves left by 60.
    if (frame.right() > area.right()) at.rx() -= frame.right() - area.right();
    if (frame.bottom() > area.bottom()) at.ry() -= frame.bottom() - area.bottom();
    // Comes after the moves above so that the top left corner wins: a frame larger than the area
    // overhangs at the right or bottom instead.
    at.rx() = std::max(at.x(), area.left());
    at.ry() = std::max(at.y(), area.top());
    if (at != frame.topLeft()) widget->move(at);
}

// Applies KeepOnScreen at each resize of a visible window and passes the event on, so the resize
// takes its normal course. Resizes of a hidden window are left to the call in ShowWindow.
class OnScreenFilter : public QObject {
public:
    explicit OnScreenFilter(QWidget* widget) : QObject(widget), m_widget(widget) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Resize && m_widget->isVisible()) KeepOnScreen(m_widget);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
};

// Return and Enter that no control of the window took press its default button, as on the Mac (a check box, a radio
// button, a popup or another button leaves them to the window).
class DefaultButtonFilter : public QObject {
public:
    DefaultButtonFilter(QPushButton* button, QObject* parent) : QObject(parent), m_button(button) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !m_button->isEnabled() || !m_button->isVisible()) {
            return QObject::eventFilter(watched, event);
        }
        // May dispose of the window (and this filter with it): nothing of either is used afterwards.
        m_button->click();
        return true;
    }

private:
    QPushButton* m_button;
};

// Packs four characters into a code, the first one highest: "abcd" becomes 0x61626364. Any other
// length gives 0, which Register takes as no code.
OSType SignatureOf(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.size() != 4) return 0;
    OSType sig = 0;
    // Without the unsigned cast, a character above 0x7F would be sign-extended where char is
    // signed and spoil the bits already packed.
    for (char c : bytes) sig = (sig << 8) | static_cast<unsigned char>(c);
    return sig;
}

std::string Utf8(CFStringRef s) { return TarnUTF8Of(s); }

// A control's id and command are the dynamic properties "controlSignature", "controlIDNumber" and "command" its
// definition gives it (Designer keeps them as properties outside the widget's own set).
void Register(NibWindow& window, QWidget* widget) {
    if (const OSType sig = SignatureOf(widget->property("controlSignature").toString()); sig != 0) {
        window.controls.push_back({ControlID{sig, widget->property("controlIDNumber").toInt()}, widget});
    }
    if (auto* button = qobject_cast<QPushButton*>(widget); button != nullptr && button->isDefault()) {
        window.widget->installEventFilter(new DefaultButtonFilter(button, window.widget.get()));
    }
    const OSType command = SignatureOf(widget->property("command").toString());
    if (command == 0) return;
    NibWindow* owner = &window;
    // A signal may come before CreateWindowFromNib has listed the window or after it was disposed
    // of. The raw pointer is therefore only compared with the live set, and nothing is sent when
    // it is absent.
    auto send = [owner, command] {
        if (Windows().count(owner) != 0) TarnNibSendCommand(reinterpret_cast<WindowRef>(owner), command);
    };
    // Qt emits clicked and activated for user actions and click(), not for setChecked or
    // setCurrentIndex, so SetControl32BitValue changes a control without sending its command.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) QObject::connect(button, &QAbstractButton::clicked, send);
    if (auto* popup = qobject_cast<QComboBox*>(widget)) QObject::connect(popup, &QComboBox::activated, send);
}

// Why the last call that made a reference or a window failed.
std::string& LastError() {
    static std::string reason;
    return reason;
}

OSStatus Failed(OSStatus status, std::string reason) {
    LastError() = std::move(reason);
    return status;
}

// The window definition file "<window>.ui" of the interface file, or an empty path.
QString DefinitionPath(const OpaqueIBNibRef& nib, CFStringRef window) {
    CFURLRef url = CFBundleCopyResourceURL(nib.bundle, window, CFSTR("ui"), nib.folder);
    if (url == nullptr) return {};
    UInt8 path[4096];
    const bool found = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    return found ? QString::fromUtf8(reinterpret_cast<const char*>(path)) : QString();
}

// Whether the bundle's resources hold the folder. The bundle's URL is its Mac path; the folder is looked for where
// that path lies on this host.
bool HasResourceFolder(CFBundleRef bundle, const std::string& folder) {
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    if (url == nullptr) return false;
    UInt8 path[4096];
    const bool found = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    if (!found) return false;
    const std::filesystem::path resources =
        std::filesystem::path(platform::HostPath(reinterpret_cast<const char*>(path))) / "Contents" / "Resources";
    std::error_code error;
    return std::filesystem::is_directory(resources / folder, error);
}

}  // namespace

// Checks that the folder exists but opens none of its definitions, so a missing window shows up
// only in CreateWindowFromNib. On success the caller owns the reference and ends it with
// DisposeNibReference.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef) {
    LastError().clear();
    if (bundle == nullptr || name == nullptr || outNibRef == nullptr) return Failed(paramErr, "no bundle or name");
    *outNibRef = nullptr;
    // The suffix keeps the string non-empty, as front() below requires. An empty name becomes
    // ".nib" and is refused for its leading dot.
    const std::string folder = Utf8(name) + ".nib";
    // One name inside the resources, never a path out of them.
    if (folder.find('/') != std::string::npos || folder.front() == '.') {
        return Failed(fnfErr, "\"" + folder + "\" is no name inside the bundle's resources");
    }
    if (!HasResourceFolder(bundle, folder)) return Failed(fnfErr, "no \"" + folder + "\" in the bundle's resources");
    // The reference needs the bundle at each later window load, which may come after the caller
    // has released its own hold.
    CFRetain(bundle);
    *outNibRef = new OpaqueIBNibRef{
        bundle, CFStringCreateWithCString(nullptr, folder.c_str(), kCFStringEncodingUTF8)};
    return noErr;
}

void DisposeNibReference(IBNibRef nibRef) {
    if (nibRef == nullptr) return;
    CFRelease(nibRef->bundle);
    CFRelease(nibRef->folder);
    delete nibRef;
}

// Finds the definition, lets QUiLoader build the widget tree, registers the controls, installs the
// filters and lists the window last, when it is complete. The window stays hidden until ShowWindow
// places and shows it.
OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow) {
    LastError().clear();
    if (nibRef == nullptr || name == nullptr || outWindow == nullptr) {
        return Failed(paramErr, "no interface file or window name");
    }
    *outWindow = nullptr;
    const std::string definition = Utf8(nibRef->folder) + "/" + Utf8(name) + ".ui";
    QFile file(DefinitionPath(*nibRef, name));
    if (file.fileName().isEmpty()) return Failed(fnfErr, "no \"" + definition + "\" in the bundle's resources");
    if (!file.open(QIODevice::ReadOnly)) {
        return Failed(ioErr, "\"" + definition + "\" cannot be read: " + file.errorString().toStdString());
    }
    QUiLoader loader;
    std::unique_ptr<QWidget> widget(loader.load(&file));
    if (widget == nullptr) {
        // The loader says why (the form's line and column where it could not go on, or that it holds no widget).
        const QString reason = loader.errorString();
        return Failed(kIBCarbonRuntimeObjectNotOfRequestedType,
                      "\"" + definition + "\" makes no window: " +
                          (reason.isEmpty() ? std::string("the form loader made nothing of it") : reason.toStdString()));
    }
    // The record's address must not change from here on: the filters, the button connections and
    // the caller's handle all hold it, and release() below preserves it.
    auto window = std::make_unique<NibWindow>();
    window->widget = std::move(widget);
    window->widget->setObjectName(QString::fromStdString(Utf8(name)));
    // The search covers all depths, so controls inside groups and scroll areas are registered too;
    // the top-level widget itself is not.
    for (QWidget* child : window->widget->findChildren<QWidget*>()) Register(*window, child);
    window->widget->installEventFilter(new CloseFilter(window.get(), window->widget.get()));
    window->widget->installEventFilter(new OnScreenFilter(window->widget.get()));
    Windows().insert(window.get());
    *outWindow = reinterpret_cast<WindowRef>(window.release());
    return noErr;
}

void ShowWindow(WindowRef window) {
    NibWindow* w = Live(window);
    if (w == nullptr) return;
    if (!w->placed) {
        // A definition keeps no position: a window first appears in the middle of the screen.
        w->placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = w->widget->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            w->widget->move(frame.topLeft());
        }
    }
    w->widget->show();
    // Needed after show(), because the window's frame is known only then and OnScreenFilter passes
    // over resizes while hidden.
    KeepOnScreen(w->widget.get());
}

void SelectWindow(WindowRef window) {
    NibWindow* w = Live(window);
    if (w == nullptr) return;
    w->widget->raise();
    platform::GiveKeyboardTo(w->widget.get());
}

void HideWindow(WindowRef window) {
    if (NibWindow* w = Live(window)) w->widget->hide();
}

Boolean IsWindowVisible(WindowRef window) {
    NibWindow* w = Live(window);
    return w != nullptr && w->widget->isVisible();
}

void DisposeWindow(WindowRef window) {
    NibWindow* w = Live(window);
    if (w == nullptr) return;
    // Leaves the live set first, so a signal or call that arrives while the widgets are being
    // destroyed finds no window.
    Windows().erase(w);
    for (EventHandlerRef handler : w->handlers) {
        Handlers().erase(handler);
        delete handler;
    }
    delete w;
}

// The first match in registration order wins when two controls share an id. A dead window gives
// paramErr, a live one without the control errUnknownControl.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
    if (id == nullptr || outControl == nullptr) return paramErr;
    *outControl = nullptr;
    NibWindow* w = Live(window);
    if (w == nullptr) return paramErr;
    for (const auto& [cid, widget] : w->controls) {
        if (cid.signature == id->signature && cid.id == id->id) {
            *outControl = reinterpret_cast<ControlRef>(widget);
            return noErr;
        }
    }
    return errUnknownControl;
}

// Maps one Carbon number onto three kinds of widget. A dead handle or another kind of control
// fails each cast, since qobject_cast of null is null, and nothing happens.
void SetControl32BitValue(ControlRef control, SInt32 value) {
    QWidget* widget = LiveControl(control);
    // QProgressBar ignores a value outside its range, hence the clamp: 120 on a bar from 0 to 100
    // shows 100.
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
        button->setChecked(value != 0);
    }
    // Items count from 1 in Carbon and from 0 in Qt: 1 selects the first item, and 0 becomes -1,
    // which clears the selection.
    if (auto* popup = qobject_cast<QComboBox*>(widget)) popup->setCurrentIndex(value - 1);
}

// Mirrors SetControl32BitValue: a popup at index 2 reads 3. A popup with nothing selected reads 0,
// and so do a dead handle and a control without a value.
SInt32 GetControl32BitValue(ControlRef control) {
    QWidget* widget = LiveControl(control);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) return bar->value();
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
        return button->isChecked() ? 1 : 0;
    }
    if (auto* popup = qobject_cast<QComboBox*>(widget)) return popup->currentIndex() + 1;
    return 0;
}

// Takes text in two forms: a CFStringRef, where data points to the reference and not to the string
// itself, or raw UTF-8 of size bytes, with no terminator needed.
OSStatus SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size, const void* data) {
    QWidget* widget = LiveControl(control);
    if (widget == nullptr || data == nullptr) return paramErr;
    QString text;
    if (tag == kControlStaticTextCFStringTag && size == static_cast<Size>(sizeof(CFStringRef))) {
        text = QString::fromStdString(Utf8(*static_cast<const CFStringRef*>(data)));
    } else if (tag == kControlStaticTextTextTag && size >= 0) {
        text = QString::fromUtf8(static_cast<const char*>(data), size);
    } else {
        return errDataNotSupported;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        label->setFont(platform::FontPlacingMarks(label->font(), text));
        TarnNibFitTextsArea(label);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
        button->setFont(platform::FontPlacingMarks(button->font(), text));
    } else {
        return errDataNotSupported;
    }
    return noErr;
}

// Reads a label's or button's text in either form. The CFString form hands the caller a new string
// to release. The raw form copies what fits, unterminated, and reports the full length: ten bytes
// into a buffer of four copies four and sets actualSize to 10, so the caller can size a second
// call.
OSStatus GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize, void* buffer,
                        Size* actualSize) {
    QWidget* widget = LiveControl(control);
    if (widget == nullptr || buffer == nullptr || bufferSize < 0) return paramErr;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
    } else {
        return errDataNotSupported;
    }
    const QByteArray bytes = text.toUtf8();
    if (tag == kControlStaticTextCFStringTag) {
        if (bufferSize < static_cast<Size>(sizeof(CFStringRef))) return paramErr;
        *static_cast<CFStringRef*>(buffer) = CFStringCreateWithCString(nullptr, bytes.constData(), kCFStringEncodingUTF8);
        if (actualSize != nullptr) *actualSize = static_cast<Size>(sizeof(CFStringRef));
        return noErr;
    }
    if (tag != kControlStaticTextTextTag) return errDataNotSupported;
    const Size whole = static_cast<Size>(bytes.size());
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(std::min(whole, bufferSize)));
    if (actualSize != nullptr) *actualSize = whole;
    return noErr;
}

// Points into the shared string, so the text holds only until the next call that makes a reference
// or a window. It is empty after a success.
const char* TarnNibLastError() { return LastError().c_str(); }

QWidget* TarnNibWidget(WindowRef window) {
    NibWindow* w = Live(window);
    return w != nullptr ? w->widget.get() : nullptr;
}

QWidget* TarnNibControlWidget(ControlRef control) {
    return LiveControl(control);
}

// A text in a scrolling area (a note longer than its window has room for): the area lays its contents out again for
// the new text, which it does not do of itself, so that the text takes the height it needs and scrolls where it
// needs more than the area has.
void TarnNibFitTextsArea(QWidget* text) {
    // Walks up to the nearest scroll area. A text outside any scroll area ends the loop with
    // nothing changed, so SetControlData need not check first.
    for (QWidget* parent = text->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            // takeWidget hands ownership to this function, so the contents must go back through
            // setWidget below or they would be left without a parent.
            QWidget* contents = area->takeWidget();
            if (contents == nullptr) return;
            // Contents of their own width take the height the text needs at it; the area keeps the size its
            // contents had when they were given to it, so they are given again and measured again.
            if (QLayout* layout = contents->layout()) layout->activate();
            if (!area->widgetResizable() && contents->hasHeightForWidth())
                contents->resize(contents->width(), contents->heightForWidth(contents->width()));
            area->setWidget(contents);
            area->updateGeometry();
            if (QLayout* windowLayout = area->window()->layout()) windowLayout->activate();
            return;
        }
    }
}

int TarnNibWindowCount() {
    return static_cast<int>(Windows().size());
}

// ---- Controls ----

void EnableControl(ControlRef control) {
    if (QWidget* widget = LiveControl(control)) widget->setEnabled(true);
}

void DisableControl(ControlRef control) {
    if (QWidget* widget = LiveControl(control)) widget->setEnabled(false);
}

Boolean IsControlEnabled(ControlRef control) {
    QWidget* widget = LiveControl(control);
    return widget != nullptr && widget->isEnabled();
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
    if (bounds == nullptr) return nullptr;
    *bounds = Rect{0, 0, 0, 0};
    QWidget* widget = LiveControl(control);
    NibWindow* w = WindowOfControl(widget);
    if (widget == nullptr || w == nullptr) return bounds;
    // Coordinates are relative to the window's widget, however deeply the control is nested. Right
    // and bottom lie one past the last pixel: a control at x 20, y 10, 80 wide and 24 high gives
    // left 20, top 10, right 100, bottom 34.
    const QPoint topLeft = widget->mapTo(w->widget.get(), QPoint(0, 0));
    bounds->top = static_cast<SInt16>(topLeft.y());
    bounds->left = static_cast<SInt16>(topLeft.x());
    bounds->bottom = static_cast<SInt16>(topLeft.y() + widget->height());
    bounds->right = static_cast<SInt16>(topLeft.x() + widget->width());
    return bounds;
}

OSStatus SetControlID(ControlRef control, const ControlID* id) {
    QWidget* widget = LiveControl(control);
    NibWindow* w = WindowOfControl(widget);
    if (w == nullptr || id == nullptr) return paramErr;
    for (auto& [cid, c] : w->controls) {
        if (c == widget) cid = *id;
    }
    return noErr;
}

void DisposeControl(ControlRef control) {
    QWidget* widget = LiveControl(control);
    NibWindow* w = WindowOfControl(widget);
    if (w == nullptr) return;
    // Entries go while the widget still exists: isAncestorOf reads it, and deleting it also
    // destroys the inner controls, whose handles must stop counting as live.
    std::erase_if(w->controls, [widget](const auto& entry) {
        // Controls inside the one removed go with it.
        return entry.second == widget || widget->isAncestorOf(entry.second);
    });
    delete widget;
}

// ---- Window titles and classes ----

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
    NibWindow* w = Live(window);
    if (w == nullptr || title == nullptr) return paramErr;
    w->widget->setWindowTitle(QString::fromStdString(Utf8(title)));
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
    NibWindow* w = Live(window);
    if (w == nullptr || outTitle == nullptr) return paramErr;
    *outTitle = CFStringCreateWithCString(nullptr, w->widget->windowTitle().toUtf8().constData(), kCFStringEncodingUTF8);
    return noErr;
}

OSStatus HIWindowChangeClass(WindowRef window, WindowClass windowClass) {
    NibWindow* w = Live(window);
    if (w == nullptr) return paramErr;
    w->windowClass = windowClass;
    // Read before the flags change; asked afterwards, it would be false even for a window that had
    // been showing.
    const bool visible = w->widget->isVisible();
    w->widget->setWindowFlag(Qt::Tool, windowClass == kUtilityWindowClass);
    w->widget->setWindowFlag(Qt::WindowStaysOnTopHint, windowClass == kUtilityWindowClass);
    if (visible) w->widget->show();  // changing flags hides a widget
    return noErr;
}

OSStatus GetWindowClass(WindowRef window, WindowClass* windowClass) {
    NibWindow* w = Live(window);
    if (w == nullptr || windowClass == nullptr) return paramErr;
    *windowClass = w->windowClass;
    return noErr;
}

// ---- Icons ----

namespace {

// The type is checked before the cast because an Info.plist value may also be a number or an
// array. A Get call passes no ownership, so nothing is released.
std::string InfoString(CFBundleRef bundle, CFStringRef key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return {};
    return Utf8(static_cast<CFStringRef>(value));
}

}  // namespace

// Knows a single icon, the running application's, asked for with the bundle's own signature and
// the generic application type. Past the null check, each failure gives noSuchIconErr and leaves
// the caller's reference null.
OSStatus GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* theIconRef) {
    if (theIconRef == nullptr) return paramErr;
    *theIconRef = nullptr;
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr || iconType != kGenericApplicationIcon) return noSuchIconErr;
    if (SignatureOf(QString::fromStdString(InfoString(bundle, CFSTR("CFBundleSignature")))) != creator) {
        return noSuchIconErr;
    }
    QString file = QString::fromStdString(InfoString(bundle, CFSTR("CFBundleIconFile")));
    if (file.isEmpty()) return noSuchIconErr;
    QString type = "png";
    // Splits "Tool.icns" into "Tool" and "icns". A name without a dot, or with its only dot in
    // front, keeps the type png.
    if (const qsizetype dot = file.lastIndexOf('.'); dot > 0) {
        type = file.mid(dot + 1);
        file.truncate(dot);
    }
    CFStringRef name = CFStringCreateWithCString(nullptr, file.toUtf8().constData(), kCFStringEncodingUTF8);
    CFStringRef extension = CFStringCreateWithCString(nullptr, type.toUtf8().constData(), kCFStringEncodingUTF8);
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, extension, nullptr);
    CFRelease(name);
    CFRelease(extension);
    if (url == nullptr) return noSuchIconErr;
    UInt8 path[4096];
    const bool found = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    QImage image;
    if (!found || !image.load(QString::fromUtf8(reinterpret_cast<const char*>(path)))) return noSuchIconErr;
    *theIconRef = new OpaqueIconRef{image, 1};
    return noErr;
}

// Each reference must be released just once. Icons have no live set to be checked against, so the
// pointer must not be used after its last release.
OSStatus ReleaseIconRef(IconRef theIconRef) {
    if (theIconRef == nullptr) return paramErr;
    if (--theIconRef->references == 0) delete theIconRef;
    return noErr;
}

OSStatus CreateIconControl(WindowRef window, const Rect* bounds, const ControlButtonContentInfo* content, Boolean,
                           ControlRef* outControl) {
    if (outControl != nullptr) *outControl = nullptr;
    NibWindow* w = Live(window);
    if (w == nullptr || bounds == nullptr || content == nullptr || outControl == nullptr ||
        content->contentType != kControlContentIconRef || content->u.iconRef == nullptr) {
        return paramErr;
    }
    auto* label = new QLabel(w->widget.get());
    label->setObjectName("icon");
    label->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    // The scaled picture is the label's own, so the caller may release the icon afterwards. The
    // ratio is kept: a 128 by 128 image in a 64 by 32 label becomes 32 by 32.
    label->setPixmap(QPixmap::fromImage(content->u.iconRef->image.scaled(
        label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    label->setAlignment(Qt::AlignCenter);
    label->show();
    // Listed under a zero id so that the handle counts as live; SetControlID can give it a real
    // one.
    w->controls.push_back({ControlID{0, 0}, label});
    *outControl = reinterpret_cast<ControlRef>(label);
    return noErr;
}

// ---- Carbon events ----

namespace {

bool Takes(EventHandlerRef handler, const OpaqueEventRef& event) {
    return std::any_of(handler->types.begin(), handler->types.end(), [&event](const EventTypeSpec& type) {
        return type.eventClass == event.eventClass && type.eventKind == event.eventKind;
    });
}

// The standard handler at the end of every chain.
OSStatus StandardHandler(OpaqueEventRef& event) {
    // Reached when no handler is left in the chain. A close hides the window but keeps its record,
    // so it can be shown again; a command is reported as not handled.
    if (event.eventClass == kEventClassWindow && event.eventKind == kEventWindowClose) {
        if (NibWindow* w = Live(event.window)) w->widget->hide();
        return noErr;
    }
    return eventNotHandledErr;
}

// Gathers the matching handlers before running any, because a handler may install or remove others
// and change the window's list. One installed during a dispatch therefore sees the next event at
// the earliest.
OSStatus Dispatch(NibWindow* window, OpaqueEventRef& event) {
    OpaqueEventHandlerCallRef call;
    for (auto it = window->handlers.rbegin(); it != window->handlers.rend(); ++it) {
        if (Takes(*it, event)) call.chain.push_back(*it);
    }
    return CallNextEventHandler(&call, &event);
}

}  // namespace

OSStatus InstallWindowEventHandler(WindowRef window, EventHandlerUPP handler, ItemCount numTypes,
                                   const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    if (outRef != nullptr) *outRef = nullptr;
    NibWindow* w = Live(window);
    if (w == nullptr || handler == nullptr || numTypes == 0 || list == nullptr) return paramErr;
    // The same pointer goes into the window's list, which sets the calling order, and into
    // Handlers(), which tells whether it is still valid. Without an outRef the handler stays until
    // its window is disposed of.
    auto* ref = new OpaqueEventHandlerRef{w, handler, std::vector<EventTypeSpec>(list, list + numTypes), userData};
    w->handlers.push_back(ref);
    Handlers().insert(ref);
    if (outRef != nullptr) *outRef = ref;
    return noErr;
}

// Membership is checked before the handler is read. Its window is then still alive, because
// DisposeWindow takes a window's handlers out of the set along with it.
OSStatus RemoveEventHandler(EventHandlerRef handler) {
    if (Handlers().count(handler) == 0) return paramErr;
    Handlers().erase(handler);
    std::erase(handler->window->handlers, handler);
    delete handler;
    return noErr;
}

// Runs one step of the chain. With A installed before B, Dispatch starts B; B calling this
// function runs A, and A calling it reaches the standard handler. If B returns without that call,
// A never sees the event and B's status is the result of the dispatch.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
    if (callRef == nullptr || event == nullptr) return paramErr;
    // Handlers removed while the event travels (a window closed by an earlier one) are skipped.
    while (callRef->next < callRef->chain.size()) {
        // The index moves on before the call, because the handler may come back in here with the
        // same callRef and would otherwise run itself again.
        EventHandlerRef handler = callRef->chain[callRef->next++];
        if (Handlers().count(handler) == 0) continue;
        // The result is returned at once: proc may have removed this handler or disposed of its
        // window, so neither may be read afterwards.
        return handler->proc(callRef, event, handler->userData);
    }
    return StandardHandler(*event);
}

UInt32 GetEventClass(EventRef event) {
    return event != nullptr ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event) {
    return event != nullptr ? event->eventKind : 0;
}

// Offers one parameter, the direct object: the HICommand of a command event, otherwise the
// WindowRef. Type and buffer size are checked before anything is written, so a failed call leaves
// the outputs as they were.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData) {
    if (event == nullptr || outData == nullptr) return paramErr;
    if (name != kEventParamDirectObject) return eventParameterNotFoundErr;
    const void* data = nullptr;
    ByteCount size = 0;
    EventParamType type = 0;
    if (event->eventClass == kEventClassCommand) {
        type = typeHICommand;
        data = &event->command;
        size = sizeof(HICommand);
    } else {
        type = typeWindowRef;
        data = &event->window;
        size = sizeof(WindowRef);
    }
    if (desiredType != type) return eventParameterTypeErr;
    if (bufferSize < size) return paramErr;
    std::memcpy(outData, data, size);
    if (outActualType != nullptr) *outActualType = type;
    if (outActualSize != nullptr) *outActualSize = size;
    return noErr;
}

// The event lives on this function's stack, so a handler must not keep the EventRef after it
// returns. Without a handler that takes commands the result is eventNotHandledErr.
OSStatus TarnNibSendCommand(WindowRef window, UInt32 commandID) {
    NibWindow* w = Live(window);
    if (w == nullptr) return paramErr;
    OpaqueEventRef event{kEventClassCommand, kEventCommandProcess, {kHICommandFromControl, commandID, {nullptr, 0}},
                         window};
    return Dispatch(w, event);
}

OSStatus TarnNibSendClose(WindowRef window) {
    NibWindow* w = Live(window);
    if (w == nullptr) return paramErr;
    OpaqueEventRef event{kEventClassWindow, kEventWindowClose, {}, window};
    return Dispatch(w, event);
}
