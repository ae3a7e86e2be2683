// The presets: template files in the preset folder, listed once at start under "Preset configurations", each
// with a submenu to load it and to show its description; the preset the live configuration came from is checked.
#include <iostream>

#include <QAction>
#include <QDir>
#include <QTextBrowser>
#include <QUrl>

#include "CTarnBusContainer.h"
#include "HostPath.h"
#include "MainMenu.h"
#include "MenuEntryText.h"
#include "MenuItemIds.h"
#include "PresetPopupMenu.h"

QString MainMenu::presetPath(const QString& file) const {
    return QString::fromStdString(platform::HostPath(m_presetFolder.toStdString())) + QLatin1Char('/') + file;
}

void MainMenu::populatePresets() {
    const QString filter = QStringLiteral("*.") + m_templateExtension;
    // Folders named like a preset are listed too: a preset may be a package.
    const QDir folder(QString::fromStdString(platform::HostPath(m_presetFolder.toStdString())), filter,
                      QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
    for (const QString& entry : folder.entryList()) {
        const QString title = entry.left(entry.lastIndexOf(QLatin1Char('.')));
        auto* submenu = new PresetPopupMenu(m_presetMenu, this, m_busContainer, entry);
        // A preset's title is its file's name, shown as itself: an "&" in it is no mnemonic.
        const int id =
            menuids::itemId(menuids::insertSubmenu(m_presetMenu, platform::MenuEntryText(title), submenu));
        m_presetMap.emplace(entry, id);
    }
}

void MainMenu::uncheckPresets() {
    for (const auto& [file, id] : m_presetMap)
        if (QAction* item = menuids::findItem(m_presetMenu, id); item != nullptr) item->setChecked(false);
}

void MainMenu::setUpFileMenuItems() {
    uncheckPresets();
    if (!m_busContainer->isPresetLoaded() || m_busContainer->presetName().isEmpty()) return;
    const QString current = m_busContainer->presetName() + QLatin1Char('.') + m_templateExtension;
    std::cout << "MainMenu::setUpFileMenuItems(): current preset name" << current.toStdString() << std::endl;
    const auto found = m_presetMap.find(current);
    if (found == m_presetMap.end()) return;
    std::cout << "MainMenu::setUpFileMenuItems(): menu preset name to check =" << found->second << std::endl;
    if (QAction* item = menuids::findItem(m_presetMenu, found->second); item != nullptr) {
        item->setCheckable(true);
        item->setChecked(true);
    }
}

void MainMenu::loadPreset(const QString& file) {
    const QString path = presetPath(file);
    std::cout << "MainMenu::loadPreset(). Loading preset, filepath is: " << path.toStdString() << std::endl;
    doLoad(path, true);
}

void MainMenu::showPresetProperties(const QString& file) {
    const QString path = presetPath(file);
    std::cout << "MainMenu::showPresetProperties() : setting source of text browser to " << path.toStdString()
              << std::endl;
    m_presetDescription->setSource(QUrl::fromLocalFile(path));
    // The folder the description's links and pictures are found in.
    std::cout << "Context: " << m_presetDescription->source().adjusted(QUrl::RemoveFilename).toLocalFile().toStdString()
              << std::endl;
    m_presetDescription->show();
}
