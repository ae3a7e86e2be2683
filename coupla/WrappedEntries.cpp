/*
 * Ties the punctuation to each name first, then fills a line with these pieces until the next one
 * would pass the width.
 */
#include "WrappedEntries.h"

#include <QObject>

QStringList wrappedEntries(const QString& lead, const QStringList& names, const QFontMetrics& metrics,
                           int maxWidth) {
    // Each name with what follows it in the sentence: a comma, " and" before the last, nothing after it.
    QStringList pieces;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Of three names, i = 0 gives "A,", i = 1 gives "B and" (1 + 2 == 3) and i = 2 gives "C".
        const QString after = i + 2 < names.size()    ? QStringLiteral(",")
                              : i + 2 == names.size() ? QObject::tr(" and")
                                                      : QString();
        pieces << names[i] + after;
    }
    QStringList entries;
    QString line = lead;
    bool lineHoldsAName = false;
    for (const QString& piece : pieces) {
        const QString longer = lineHoldsAName ? line + QLatin1Char(' ') + piece : line + piece;
        if (lineHoldsAName && metrics.horizontalAdvance(longer) > maxWidth) {
            entries << line;
            line = piece;
        } else {
            line = longer;
        }
        lineHoldsAName = true;
    }
    // The line still being filled; without names it is the lead alone.
    entries << line;
    return entries;
}
