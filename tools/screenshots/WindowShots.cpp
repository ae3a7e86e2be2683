#include "WindowShots.h"

#include <algorithm>
#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

#include "FormLayouts.h"
#include "ShotRecord.h"
#include "LWindow.h"
#include "detail/WindowWidget.h"

namespace tarn_shots {

namespace {

// Writes the image and adds its record to the folder's list.
bool saveShot(const QDir& folder, const QString& name, const QImage& image, ShotRecord record) {
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "%s could not be written\n", qPrintable(path));
        return false;
    }
    QFile list(folder.filePath(QString::fromLatin1(kListFile)));
    if (!list.open(QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "%s could not be written\n", qPrintable(list.fileName()));
        return false;
    }
    record.file = name;
    QTextStream(&list) << ToLine(record) << '\n';
    return true;
}

// The size grown to hold what lies at r in it, also what lies left of or above its origin.
QSize holding(QSize size, const QRect& r) {
    if (r.isEmpty()) return size;
    return QSize(std::max(size.width(), r.right() + 1) + std::max(0, -r.left()),
                 std::max(size.height(), r.bottom() + 1) + std::max(0, -r.top()));
}

// The Qt window's size grown to what its own layout needs: room for every widget shown in it, for what its layout
// manager asks at least, and for every item of a menu (a menu lays its items out in the size it asks for).
QSize neededSize(const QWidget& window, QSize size) {
    size = size.expandedTo(window.minimumSizeHint());
    if (qobject_cast<const QMenu*>(&window) != nullptr) size = size.expandedTo(window.sizeHint());
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->isVisibleTo(&window)) size = holding(size, child->geometry());
    }
    return size;
}

// What a Qt window is listed with: the size its form or its own layout gives it, its content inside its frame.
ShotRecord describe(QWidget* window) {
    ShotRecord record{QString(), window->size(), window->contentsRect(), QStringLiteral("what it holds")};
    if (const std::optional<Form> form = FindForm(*window, ProgramForms())) {
        record.window = form->size;
        record.layout = QStringLiteral("its form ") + QFileInfo(form->path).fileName();
    }
    // A layout that fixes its window's size sets it to what the layout needs, the form's rectangle aside: a rate
    // window grows by the note it shows.
    if (QLayout* layout = window->layout(); layout != nullptr && layout->sizeConstraint() == QLayout::SetFixedSize) {
        layout->activate();
        record.window = layout->totalSizeHint();
        record.layout += QStringLiteral(", fixed by its layout");
        return record;
    }
    record.window = neededSize(*window, record.window);
    return record;
}

// What a PowerPlant window is listed with: its pane tree's size inside the frame and title bar, its port as content.
ShotRecord describe(detail::WindowWidget* window) {
    LWindow* owner = window->Owner();
    SDimension16 size{};
    owner->GetFrameSize(size);
    // The port, grown by any pane of the window's own that lies beyond it.
    const QSize port(size.width, size.height);
    QSize content = port;
    for (const LPane* pane : owner->GetSubPanes()) {
        Rect bounds;
        if (!pane->IsVisible() || !pane->CalcLocalFrameRect(bounds)) continue;
        content = holding(content, QRect(QPoint(bounds.left, bounds.top), QPoint(bounds.right - 1, bounds.bottom - 1)));
    }
    // The frame and title bar the widget draws: the frame's width on the left, right and bottom, the title area
    // above.
    const QPoint offset = window->ContentOffset();
    return ShotRecord{QString(),
                      QSize(content.width() + 2 * offset.x(), content.height() + offset.y() + offset.x()),
                      QRect(offset, port), QStringLiteral("its pane tree")};
}

}  // namespace

bool Save(const QDir& folder, const QString& name, const QImage& image, QSize windowSize) {
    return saveShot(folder, name, image, ShotRecord{name, windowSize, QRect(QPoint(0, 0), windowSize), "the renderer"});
}

bool SaveWidget(const QDir& folder, const QString& name, QWidget* window) {
    return saveShot(folder, name, window->grab().toImage(), describe(window));
}

bool SaveWidget(const QDir& folder, const QString& name, detail::WindowWidget* window) {
    return saveShot(folder, name, window->grab().toImage(), describe(window));
}

}  // namespace tarn_shots
