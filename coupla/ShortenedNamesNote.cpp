#include "ShortenedNamesNote.h"

#include <QCoreApplication>

#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "GuidWords.h"
#include "NameKept.h"

namespace {

QString tr(const char* text) { return QCoreApplication::translate("MainMenu", text); }

}  // namespace

NamesNote shortenedNamesNote(const std::vector<VelmorTarn::ShortenedNickname>& names, ConnectionMenu& menu) {
    if (names.empty()) return {};
    // The devices were just renamed: every label read again before any is compared, as the menu reads them.
    for (const auto& [guid, item] : menu.items()) {
        try {
            item->readLabel();
        } catch (...) {
            // A device that cannot be read now keeps the label it showed.
        }
    }
    QString cut;
    QString own;
    for (const VelmorTarn::ShortenedNickname& name : names) {
        const auto item = menu.items().find(name.guid);
        // A device the menu no longer lists (it went meanwhile) by its GUID.
        const QString device = item != menu.items().end() ? menu.labelOf(*item->second)
                                                          : QString::fromStdString(platform::GuidWords(name.guid));
        const QString given = QString::fromStdString(name.given);
        if (nicknames::KeptCutShort(name.given, name.kept)) {
            cut += QStringLiteral("\n%1: \"%2\" is kept as \"%3\"").arg(device, given, QString::fromStdString(name.kept));
        } else {
            own += QStringLiteral("\n%1 keeps its own name, not \"%2\"").arg(device, given);
        }
    }
    NamesNote note;
    if (!cut.isEmpty()) {
        note.text = tr("These devices keep a shorter name than the file gives them, as each keeps only so many bytes of "
                       "a name:") + cut;
    }
    if (!own.isEmpty()) {
        if (!note.text.isEmpty()) note.text += QLatin1Char('\n');
        note.text += tr("These devices do not take the name the file gives them:") + own;
    }
    note.caption = own.isEmpty() ? tr("Names shortened") : tr("Names not kept as given");
    return note;
}
