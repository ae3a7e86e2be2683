#include "CarbonNibs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "CFURL.h"

struct OpaqueIBNibRef {
    QDomDocument document;
};

// A window is the top-level widget; its handle is its own record, never a QuickDraw window.
struct NibWindow {
    std::unique_ptr<QWidget> widget;
    std::vector<std::pair<ControlID, QWidget*>> controls;
};

namespace {

std::set<NibWindow*>& Windows() {
    static std::set<NibWindow*> windows;
    return windows;
}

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

std::string Utf8(CFStringRef s) {
    if (s == nullptr) return {};
    std::vector<char> buffer(4096);
    if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

// The value of the direct <property name="..."> child of a widget element: its first child's text.
QString Property(const QDomElement& widget, const QString& name, QDomElement* valueOut = nullptr) {
    for (QDomElement p = widget.firstChildElement("property"); !p.isNull(); p = p.nextSiblingElement("property")) {
        if (p.attribute("name") != name) continue;
        const QDomElement value = p.firstChildElement();
        if (valueOut != nullptr) *valueOut = value;
        return value.text();
    }
    return {};
}

QWidget* MakeWidget(const QString& cls, QWidget* parent) {
    if (cls == "QProgressBar") return new QProgressBar(parent);
    if (cls == "QLabel") return new QLabel(parent);
    if (cls == "QPushButton") return new QPushButton(parent);
    if (cls == "QCheckBox") return new QCheckBox(parent);
    if (cls == "QRadioButton") return new QRadioButton(parent);
    if (cls == "QComboBox") return new QComboBox(parent);
    return new QWidget(parent);
}

void Configure(QWidget* widget, const QDomElement& element) {
    QDomElement value;
    if (!Property(element, "geometry", &value).isNull() && value.tagName() == "rect") {
        widget->setGeometry(value.firstChildElement("x").text().toInt(), value.firstChildElement("y").text().toInt(),
                            value.firstChildElement("width").text().toInt(),
                            value.firstChildElement("height").text().toInt());
    }
    const QString text = Property(element, "text");
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        bar->setRange(Property(element, "minimum").toInt(), Property(element, "maximum").toInt());
        bar->setValue(bar->minimum());
    }
    if (auto* popup = qobject_cast<QComboBox*>(widget)) {
        for (QDomElement item = element.firstChildElement("item"); !item.isNull();
             item = item.nextSiblingElement("item")) {
            popup->addItem(Property(item, "text"));
        }
    }
}

void Build(NibWindow& window, QWidget* parent, const QDomElement& element) {
    for (QDomElement child = element.firstChildElement("widget"); !child.isNull();
         child = child.nextSiblingElement("widget")) {
        QWidget* widget = MakeWidget(child.attribute("class"), parent);
        widget->setObjectName(child.attribute("name"));
        Configure(widget, child);
        const QByteArray signature = Property(child, "controlSignature").toLatin1();
        if (signature.size() == 4) {
            OSType sig = 0;
            for (char c : signature) sig = (sig << 8) | static_cast<unsigned char>(c);
            window.controls.push_back({ControlID{sig, Property(child, "controlIDNumber").toInt()}, widget});
        }
        Build(window, widget, child);
    }
}

}  // namespace

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef) {
    if (bundle == nullptr || name == nullptr || outNibRef == nullptr) return paramErr;
    *outNibRef = nullptr;
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("ui"), nullptr);
    if (url == nullptr) return fnfErr;
    UInt8 path[4096];
    const bool found = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    if (!found) return fnfErr;
    QFile file(QString::fromUtf8(reinterpret_cast<const char*>(path)));
    auto nib = std::make_unique<OpaqueIBNibRef>();
    if (!file.open(QIODevice::ReadOnly) || !nib->document.setContent(&file) ||
        nib->document.documentElement().tagName() != "ui") {
        return fnfErr;
    }
    *outNibRef = nib.release();
    return noErr;
}

void DisposeNibReference(IBNibRef nibRef) {
    delete nibRef;
}

OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow) {
    if (nibRef == nullptr || name == nullptr || outWindow == nullptr) return paramErr;
    *outWindow = nullptr;
    const QString wanted = QString::fromStdString(Utf8(name));
    const QDomElement root = nibRef->document.documentElement();
    for (QDomElement element = root.firstChildElement("widget"); !element.isNull();
         element = element.nextSiblingElement("widget")) {
        if (element.attribute("name") != wanted) continue;
        auto window = std::make_unique<NibWindow>();
        window->widget.reset(MakeWidget(element.attribute("class"), nullptr));
        window->widget->setObjectName(wanted);
        window->widget->setWindowTitle(Property(element, "windowTitle"));
        Configure(window->widget.get(), element);
        Build(*window, window->widget.get(), element);
        Windows().insert(window.get());
        *outWindow = reinterpret_cast<WindowRef>(window.release());
        return noErr;
    }
    return fnfErr;
}

void ShowWindow(WindowRef window) {
    if (NibWindow* w = Live(window)) w->widget->show();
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
    Windows().erase(w);
    delete w;
}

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

void SetControl32BitValue(ControlRef control, SInt32 value) {
    QWidget* widget = LiveControl(control);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
        button->setChecked(value != 0);
    }
    if (auto* popup = qobject_cast<QComboBox*>(widget)) popup->setCurrentIndex(value - 1);
}

SInt32 GetControl32BitValue(ControlRef control) {
    QWidget* widget = LiveControl(control);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) return bar->value();
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
        return button->isChecked() ? 1 : 0;
    }
    if (auto* popup = qobject_cast<QComboBox*>(widget)) return popup->currentIndex() + 1;
    return 0;
}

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
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else {
        return errDataNotSupported;
    }
    return noErr;
}

QWidget* TarnNibWidget(WindowRef window) {
    NibWindow* w = Live(window);
    return w != nullptr ? w->widget.get() : nullptr;
}

QWidget* TarnNibControlWidget(ControlRef control) {
    return LiveControl(control);
}

int TarnNibWindowCount() {
    return static_cast<int>(Windows().size());
}
