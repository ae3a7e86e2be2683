#include "ShortenedNamesNote.h"

#include <QCoreApplication>

#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "GuidWords.h"

QString shortenedNamesNote(const std::vector<VelmorTarn::ShortenedNickname>& names, ConnectionMenu& menu) {
    if (names.empty()) return {};
    // The devices were just renamed: every label read again before any is compared, as the menu reads them.
    for (const auto& [guid, item] : menu.items()) {
        try {
            item->readLabel();
        } catch (...) {
            // A device that cannot be read now keeps the label it showed.
        }
    }
    QString note = QCoreApplication::translate("MainMenu",
                                               "These devices keep a shorter name than the file gives them, as each "
                                               "keeps only so many bytes of a name:");
    for (const VelmorTarn::ShortenedNickname& name : names) {
        const auto item = menu.items().find(name.guid);
        // A device the menu no longer lists (it went meanwhile) by its GUID.
        const QString device = item != menu.items().end() ? menu.labelOf(*item->second)
                                                          : QString::fromStdString(platform::GuidWords(name.guid));
        note += QStringLiteral("\n%1: \"%2\" is kept as \"%3\"")
                    .arg(device, QString::fromStdString(name.given), QString::fromStdString(name.kept));
    }
    return note;
}
