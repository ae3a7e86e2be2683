/*
 * Keeps the program's cursors and shows them through Qt's application-wide override cursor.
 * GetCursor builds a record once per id, from a system shape, artwork or a raw resource, and hands
 * out a handle to it; SetCursor recognises such a record by its address and shows the Qt cursor
 * stored beside it. Both, like SetThemeCursor and RetireCursors, work on one shared registry,
 * which also remembers the current theme or id for the TarnQD queries.
 */
#include "QDCursors.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>

#include "MacErrors.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "detail/Artwork.h"
#include "detail/Port.h"

using namespace platform::qd;

namespace {

constexpr int kCursorSize = 16;
constexpr int kDarkLimit = 128;  // grey level below which a cursor pixel is black
// Stands in a theme field for a cursor that is no theme cursor; TarnQDCurrentThemeCursor reports
// it as such.
constexpr SInt32 kOwnCursor = -1;

// What each theme cursor looks like on this desktop.
struct ThemeShape {
    ThemeCursor theme;
    Qt::CursorShape shape;
};
constexpr std::array kThemeShapes{
    ThemeShape{kThemeArrowCursor, Qt::ArrowCursor},
    ThemeShape{kThemeCopyArrowCursor, Qt::DragCopyCursor},
    ThemeShape{kThemeAliasArrowCursor, Qt::DragLinkCursor},
    ThemeShape{kThemeContextualMenuArrowCursor, Qt::ArrowCursor},
    ThemeShape{kThemeIBeamCursor, Qt::IBeamCursor},
    ThemeShape{kThemeCrossCursor, Qt::CrossCursor},
    ThemeShape{kThemePlusCursor, Qt::CrossCursor},
    ThemeShape{kThemeWatchCursor, Qt::WaitCursor},
    ThemeShape{kThemeClosedHandCursor, Qt::ClosedHandCursor},
    ThemeShape{kThemeOpenHandCursor, Qt::OpenHandCursor},
    ThemeShape{kThemePointingHandCursor, Qt::PointingHandCursor},
    ThemeShape{kThemeSpinningCursor, Qt::BusyCursor},
    ThemeShape{kThemeResizeLeftCursor, Qt::SizeHorCursor},
    ThemeShape{kThemeResizeRightCursor, Qt::SizeHorCursor},
    ThemeShape{kThemeResizeLeftRightCursor, Qt::SizeHorCursor},
};

// The system's cursor ids and the theme cursors they are.
struct SystemCursor {
    SInt16 id;
    ThemeCursor theme;
};
constexpr std::array kSystemCursors{
    SystemCursor{iBeamCursor, kThemeIBeamCursor},
    SystemCursor{crossCursor, kThemeCrossCursor},
    SystemCursor{plusCursor, kThemePlusCursor},
    SystemCursor{watchCursor, kThemeWatchCursor},
};

// The public Cursor part is what callers see through a handle. System cursors fill in only id,
// theme and qcursor, not the bit rows, so they must be shown from qcursor.
struct CursorData : Cursor {
    SInt16 id = 0;
    SInt32 theme = kOwnCursor;
    QCursor qcursor;
};

struct Cursors {
    std::map<SInt16, std::unique_ptr<CursorData>> byId;
    // Handles outlive the registrations that made them: a forgotten one stays valid.
    std::vector<std::unique_ptr<CursorData>> retired;
    // Each master pointer has its own allocation, so a handle stays good when this vector grows.
    // It owns the pointer cell alone; the record belongs to byId or retired.
    std::vector<std::unique_ptr<Cursor*>> masters;
    // The two current fields go together: currentId is nonzero only while currentTheme is
    // kOwnCursor.
    SInt32 currentTheme = kThemeArrowCursor;
    SInt16 currentId = 0;
};

Cursors& TheCursors() {
    static Cursors cursors;
    return cursors;
}

// A theme without an entry in the table gets the arrow.
Qt::CursorShape ShapeOf(ThemeCursor theme) {
    const auto it = std::find_if(kThemeShapes.begin(), kThemeShapes.end(),
                                 [theme](const ThemeShape& s) { return s.theme == theme; });
    return it != kThemeShapes.end() ? it->shape : Qt::ArrowCursor;
}

// Keeps at most one override of its own on Qt's stack: the first cursor pushes one and later ones
// replace it. The arrow pops every override instead, so that widgets' own cursors show again.
// Without an application nothing is shown, though callers have already recorded the current
// cursor.
void Show(const QCursor& cursor, bool arrow) {
    if (QGuiApplication::instance() == nullptr) return;
    if (arrow) {
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
    }
}

// The 16 x 16 record of an image: dark opaque pixels black, every opaque pixel in the mask.
void FillBits(Cursor& cursor, const QImage& image) {
    // The image is stretched to the square without keeping its proportions.
    const QImage small = image.scaled(kCursorSize, kCursorSize).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kCursorSize; ++y) {
        unsigned data = 0;
        unsigned mask = 0;
        for (int x = 0; x < kCursorSize; ++x) {
            const QRgb p = small.pixel(x, y);
            const bool opaque = qAlpha(p) >= kHalfAlpha;
            // The leftmost pixel is the highest bit: x = 0 gives 0x8000, x = 15 gives 0x0001. A
            // light opaque pixel sets its mask bit alone, which makes it white rather than
            // transparent.
            const unsigned bit = 0x8000u >> x;
            if (opaque) mask |= bit;
            if (opaque && qGray(p) < kDarkLimit) data |= bit;
        }
        cursor.data[y] = static_cast<SInt16>(data);
        cursor.mask[y] = static_cast<SInt16>(mask);
    }
}

// The reverse of FillBits, in black and white. Each pixel of both images is written, as a new
// QImage starts with undefined contents.
QCursor FromBits(const Cursor& cursor) {
    QImage data(kCursorSize, kCursorSize, QImage::Format_Mono);
    QImage mask(kCursorSize, kCursorSize, QImage::Format_Mono);
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x < kCursorSize; ++x) {
            const unsigned bit = 0x8000u >> x;
            // A negative row widens with extra high bits, which the single-bit test ignores:
            // 0x8000 becomes 0xFFFF8000 and still sets only x = 0.
            data.setPixel(x, y, (static_cast<unsigned>(cursor.data[y]) & bit) != 0 ? 1 : 0);
            mask.setPixel(x, y, (static_cast<unsigned>(cursor.mask[y]) & bit) != 0 ? 1 : 0);
        }
    }
    return QCursor(QBitmap::fromImage(data), QBitmap::fromImage(mask), cursor.hotSpot.h, cursor.hotSpot.v);
}

// The Mac's 'CURS' record: 16 rows of data, 16 rows of mask, then the hot spot (v, h), big-endian.
constexpr std::size_t kCursorRecordBytes = 68;

bool FillFromRecord(Cursor& cursor, const std::vector<UInt8>& bytes) {
    // The exact size is what keeps word() in bounds: the last index used, 33, reads bytes 66 and
    // 67.
    if (bytes.size() != kCursorRecordBytes) return false;
    const auto word = [&bytes](int index) {
        const auto at = static_cast<std::size_t>(2 * index);
        return static_cast<SInt16>((bytes[at] << 8) | bytes[at + 1]);
    };
    for (int row = 0; row < kCursorSize; ++row) {
        cursor.data[row] = word(row);
        // The mask starts at word 16, which is byte 32; the hot spot's v and h are words 32 and
        // 33.
        cursor.mask[row] = word(kCursorSize + row);
    }
    cursor.hotSpot = Point{word(2 * kCursorSize), word(2 * kCursorSize + 1)};
    return true;
}

CursHandle MasterOf(Cursors& cursors, CursorData* data) {
    cursors.masters.push_back(std::make_unique<Cursor*>(data));
    return cursors.masters.back().get();
}

}  // namespace

// Asking again for an id returns the same handle until RetireCursors runs. The handle and its
// record stay owned by the registry, so the caller must not free them.
CursHandle GetCursor(SInt16 id) {
    Cursors& cursors = TheCursors();
    const auto system = std::find_if(kSystemCursors.begin(), kSystemCursors.end(),
                                     [id](const SystemCursor& s) { return s.id == id; });
    const auto known = cursors.byId.find(id);
    if (known != cursors.byId.end()) {
        SetQDError(noErr);
        for (const auto& master : cursors.masters) {
            // A known record is found again through its master pointer, so no second handle is
            // made for it.
            if (*master == known->second.get()) return master.get();
        }
    }
    auto data = std::make_unique<CursorData>();
    data->id = id;
    if (system != kSystemCursors.end()) {
        data->theme = static_cast<SInt32>(system->theme);
        data->qcursor = QCursor(ShapeOf(system->theme));
    } else {
        const QImage image = ArtImage(ArtKind::cursor, id);
        const auto record = image.isNull() ? SourceBytes(ResourceTypeOf(ArtKind::cursor), id) : std::nullopt;
        // The raw record is tried only when there is no artwork image, and this test also fills
        // the bits from it. On failure the registry is left unchanged.
        if (image.isNull() && !(record && FillFromRecord(*data, *record))) {
            SetQDError(resNotFound);
            return nullptr;
        }
        // Pixmaps and bitmaps need a running application; without one the record still gets its
        // bits and hot spot, with a default Qt cursor.
        const bool haveApp = QGuiApplication::instance() != nullptr;
        if (!image.isNull()) {
            // The bits are a 16 x 16 reduction for callers that read the record, while the Qt
            // cursor keeps the image's full size and colours.
            FillBits(*data, image);
            data->hotSpot = HotSpot(id);
            data->qcursor = haveApp ? QCursor(QPixmap::fromImage(image), data->hotSpot.h, data->hotSpot.v) : QCursor();
        } else {
            data->qcursor = haveApp ? FromBits(*data) : QCursor();
        }
    }
    SetQDError(noErr);
    // Taken before the move, which changes the owner but not the record's address.
    CursorData* raw = data.get();
    cursors.byId[id] = std::move(data);
    return MasterOf(cursors, raw);
}

// A null cursor leaves the current one in place. The address decides, not the contents, so a copy
// of a registered record counts as the caller's own.
void SetCursor(const Cursor* cursor) {
    if (cursor == nullptr) return;
    Cursors& cursors = TheCursors();
    const CursorData* own = nullptr;
    for (const auto& entry : cursors.byId) {
        if (entry.second.get() == cursor) own = entry.second.get();
    }
    // Retired records are searched too, so a handle obtained before RetireCursors still shows its
    // stored Qt cursor.
    for (const auto& retired : cursors.retired) {
        if (retired.get() == cursor) own = retired.get();
    }
    if (own == nullptr) {
        // A record the caller made or copied: shown from its bits.
        cursors.currentTheme = kOwnCursor;
        // No id is known for such a record, so the query reports 0.
        cursors.currentId = 0;
        if (QGuiApplication::instance() != nullptr) Show(FromBits(*cursor), false);
        return;
    }
    const CursorData& data = *own;
    cursors.currentTheme = data.theme;
    // A system cursor reports its theme and id 0; one from artwork or a resource reports its id.
    cursors.currentId = data.theme == kOwnCursor ? data.id : 0;
    Show(data.qcursor, false);
}

void InitCursor() {
    SetThemeCursor(kThemeArrowCursor);
}

// The theme is recorded as given even when ShapeOf falls back to the arrow. Only kThemeArrowCursor
// itself lifts the override; another theme with the arrow shape is still set as one.
OSStatus SetThemeCursor(ThemeCursor cursor) {
    Cursors& cursors = TheCursors();
    cursors.currentTheme = static_cast<SInt32>(cursor);
    cursors.currentId = 0;
    Show(QCursor(ShapeOf(cursor)), cursor == kThemeArrowCursor);
    return noErr;
}

SInt32 TarnQDCurrentThemeCursor() {
    return TheCursors().currentTheme;
}

SInt16 TarnQDCurrentCursorID() {
    return TheCursors().currentId;
}

namespace platform::qd {

// Moving the owners leaves the records where they are, so master pointers remain valid, while the
// emptied map makes the next GetCursor build each id afresh.
void RetireCursors() {
    Cursors& cursors = TheCursors();
    for (auto& entry : cursors.byId) cursors.retired.push_back(std::move(entry.second));
    cursors.byId.clear();
}

}  // namespace platform::qd
