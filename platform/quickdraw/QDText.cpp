/*
 * Measures and draws text in the current port through Qt. The public calls turn a Pascal string, a
 * slice of a buffer or UTF-8 bytes into a QString and pass it to Width or Draw. Both make their
 * font from the same port fields, so the pen advances by the width that measuring reports. Draw
 * paints the glyphs into a scratch image, then transfers that image to the port under the text
 * mode and clip. Text that cannot be converted becomes an empty string, which measures 0 and
 * leaves the pen alone.
 */
#include "QDText.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "CFString.h"
#include "MarkPlacementQt.h"
#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Transfer.h"

using namespace platform::qd;

namespace {

// The project's one font, so that widths and pixels are the same on every machine.
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr int kDefaultSize = 12;

bool HaveFonts() {
    // Qt needs a QGuiApplication before fonts can be used. The cast gives null for a plain
    // QCoreApplication as well as for no application, so both count as having no fonts.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The port's font for a text: its marks placed on their letters (MarkPlacement.h).
QFont FontOf(const OpaqueGrafPtr& port, const QString& text = QString()) {
    QFont font{QString::fromLatin1(kFontFamily)};
    // A size of 0 or less falls back to kDefaultSize. Of the face bits only bold, italic and
    // underline have an effect here: txFace 5 is bold and underlined.
    font.setPixelSize(port.txSize > 0 ? port.txSize : kDefaultSize);
    font.setBold((port.txFace & bold) != 0);
    font.setItalic((port.txFace & italic) != 0);
    font.setUnderline((port.txFace & underline) != 0);
    font.setStyleStrategy(QFont::NoAntialias);
    // Without kerning, letter pairs are not pulled together or pushed apart.
    font.setKerning(false);
    return platform::FontPlacingMarks(font, text);
}

// Mac OS Roman bytes as Unicode, through the CoreFoundation conversion.
QString Decode(const char* bytes, int count) {
    if (bytes == nullptr || count <= 0) return QString();
    // The copy supplies the terminating zero that CFStringCreateWithCString reads up to; the
    // caller's bytes need not have one. A zero byte within the text therefore ends it.
    const std::string text(bytes, static_cast<std::size_t>(count));
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingMacRoman);
    if (string == nullptr) return QString();
    // The maximum size is a worst case for the characters alone, so one byte is added for the
    // terminator.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> utf8(static_cast<std::size_t>(size), '\0');
    const bool converted = CFStringGetCString(string, utf8.data(), size, kCFStringEncodingUTF8);
    // The Create call made this function the owner, so the string is released on the failed
    // conversion as well.
    CFRelease(string);
    return converted ? QString::fromUtf8(utf8.data()) : QString();
}

QString PascalText(ConstStr255Param text) {
    // Byte 0 is the length and the characters start at byte 1; a length of 0 gives an empty
    // string.
    return text != nullptr ? Decode(reinterpret_cast<const char*>(text + 1), text[0]) : QString();
}

QString BufferText(const void* text, SInt16 firstByte, SInt16 byteCount) {
    if (text == nullptr || firstByte < 0) return QString();
    // firstByte is an offset into the buffer: from "Volume", firstByte 2 and byteCount 3 read
    // "lum". Decode turns a count of 0 or less into an empty string.
    return Decode(static_cast<const char*>(text) + firstByte, byteCount);
}

QString UTF8Text(const char* text, std::size_t byteCount) {
    if (text == nullptr || byteCount == 0) return QString();
    const std::string bytes(text, byteCount);
    // This string only tests whether the bytes are valid UTF-8 and is released at once.
    // QString::fromUtf8 would put replacement characters for bad bytes instead of failing.
    CFStringRef string = CFStringCreateWithCString(nullptr, bytes.c_str(), kCFStringEncodingUTF8);
    if (string == nullptr) return QString();
    CFRelease(string);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

SInt16 Width(const QString& text) {
    const OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr || !HaveFonts() || text.isEmpty()) return 0;
    return static_cast<SInt16>(QFontMetrics(FontOf(*port, text)).horizontalAdvance(text));
}

void Draw(const QString& text) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr || !HaveFonts() || text.isEmpty()) return;
    const QFont font = FontOf(*port, text);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    // Room on the right for slanted and overhanging glyphs.
    const int overhang = metrics.height() / 2;
    QImage glyphs(width + overhang, metrics.ascent() + metrics.descent(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the fill gives those without a glyph an alpha of 0.
    glyphs.fill(Qt::transparent);
    QPainter painter(&glyphs);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), text);
    painter.end();

    const QPoint pen = PixelPoint(*port, port->pen.pnLoc);
    // The baseline is row ascent of the image, so the image starts that far above the pen: with
    // the pen at y 40 and an ascent of 12, the top row is 28.
    const QPoint topLeft(pen.x(), pen.y() - metrics.ascent());
    // In the copy modes the text's box takes the back colour; otherwise only the glyphs draw.
    const QRegion clip = PixelClip(*port);
    // With a width of 50 and a height of 14, srcCopy covers 50 columns, so the back colour stops
    // where the next text begins. Other modes cover all 57, leaving room for a slanted last glyph.
    Coverage coverage = RectCoverage(
        clip.boundingRect(), QRect(topLeft, port->txMode == srcCopy ? QSize(width, glyphs.height()) : glyphs.size()));
    coverage.clipTo(clip);
    Source source;
    source.kind = Source::Kind::glyphs;
    source.image = &glyphs;
    source.from = glyphs.rect();
    source.to = QRect(topLeft, glyphs.size());
    // Where the text is drawn in the fore colour (or over its box), a colour font's emoji and flags keep theirs.
    source.keepsGlyphColours = port->txMode == srcOr || port->txMode == srcCopy;
    Transfer(*port, coverage, source, port->txMode);
    // Only h advances; v stays on the baseline, so successive calls continue the same line.
    port->pen.pnLoc.h = static_cast<SInt16>(port->pen.pnLoc.h + width);
}

}  // namespace

void TextFont(SInt16 font) {
    if (OpaqueGrafPtr* port = CurrentPort()) port->txFont = font;
}

void TextSize(SInt16 size) {
    if (OpaqueGrafPtr* port = CurrentPort()) port->txSize = size;
}

void TextFace(Style face) {
    if (OpaqueGrafPtr* port = CurrentPort()) port->txFace = face;
}

void TextMode(SInt16 mode) {
    if (OpaqueGrafPtr* port = CurrentPort()) port->txMode = mode;
}

void GetFontInfo(FontInfo* info) {
    if (info == nullptr) return;
    *info = FontInfo{0, 0, 0, 0};
    // The record was zeroed above, so the caller gets defined values when there is no port or no
    // font.
    const OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr || !HaveFonts()) return;
    // Leading is held at 0 or more below, because a font may report a negative one.
    const QFontMetrics metrics(FontOf(*port));
    *info = FontInfo{static_cast<SInt16>(metrics.ascent()), static_cast<SInt16>(metrics.descent()),
                     static_cast<SInt16>(metrics.maxWidth()), static_cast<SInt16>(std::max(0, metrics.leading()))};
}

SInt16 StringWidth(ConstStr255Param text) {
    return Width(PascalText(text));
}

SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount) {
    return Width(BufferText(text, firstByte, byteCount));
}

void DrawString(ConstStr255Param text) {
    Draw(PascalText(text));
}

void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount) {
    Draw(BufferText(text, firstByte, byteCount));
}

SInt16 TarnTextWidthUTF8(const char* text, std::size_t byteCount) {
    return Width(UTF8Text(text, byteCount));
}

void TarnDrawTextUTF8(const char* text, std::size_t byteCount) {
    Draw(UTF8Text(text, byteCount));
}

SInt16 CharacterByteType(Ptr, SInt16, ScriptCode) {
    return smSingleByte;
}
