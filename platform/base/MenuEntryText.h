// A text shown in a Qt menu entry as itself. Qt reads "&" in an entry's text as the mark of the next letter's
// mnemonic and a tab as the start of its shortcut column, so a device's name holding either lost a letter ("A&B"
// drew as "AB" with B underlined) or was split across the menu. A name put into an entry goes through here: each
// "&" is doubled, which Qt draws as one "&", and a tab, a line break or another control character, which no entry
// can draw, is drawn as the space it stands for. The name itself (in files, the device, the label other windows
// show) is not changed.
#pragma once

#include <QString>

namespace platform {

inline QString MenuEntryText(const QString& text) {
    QString entry;
    entry.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'&')
            entry += QStringLiteral("&&");
        else if (c.category() == QChar::Other_Control)
            entry += u' ';
        else
            entry += c;
    }
    return entry;
}

}  // namespace platform
