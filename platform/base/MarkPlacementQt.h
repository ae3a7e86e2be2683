// The font a text is drawn in so that its combining marks stand on their letters (MarkPlacement.h), for the code
// that hands Qt a text to draw: a label, a menu item, a line edit, a painter.
#pragma once

#include <QFont>
#include <QString>

#include "MarkPlacement.h"

namespace platform {

// `font`, told to place the text's marks by their own glyphs where the text needs it and not told so otherwise,
// so that one widget given one text after another draws each as it needs.
inline QFont FontPlacingMarks(QFont font, const QString& text) {
    const auto strategy = static_cast<int>(font.styleStrategy());
    const bool own = PlacesMarksByTheirGlyphs(text.toStdString());
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(own ? strategy | QFont::PreferNoShaping
                                                                : strategy & ~QFont::PreferNoShaping));
    return font;
}

}  // namespace platform
