/*
 * Builds a submenu of two entries for one preset file and hands both choices to the main menu as
 * signals that carry a file name. Just before the menu opens, it compares its own file with the
 * name of the preset in force, so the state of "Load" is worked out afresh at each opening and
 * needs no updating in between.
 */
#include "PresetPopupMenu.h"

#include <iostream>

#include <QAction>

#include "CTarnBusContainer.h"
#include "EventGuard.h"
#include "MainMenu.h"

namespace {

// A preset's description is the HTML file of the same base name beside it.
const char kDescriptionExtension[] = "html";

}  // namespace

PresetPopupMenu::PresetPopupMenu(QMenu* parent, MainMenu* mainMenu, CTarnBusContainer* busContainer,
                                 const QString& file)
    : QMenu(parent),
      m_busContainer(busContainer),
      m_presetFile(file),
      m_templateExtension(mainMenu->templateExtension()),
      m_loadAction(new QAction(tr("Load"), this)),
      m_propertiesAction(new QAction(tr("Properties..."), this)) {
    addAction(m_loadAction);
    connect(m_loadAction, &QAction::triggered, this, [this] { runGuarded([this] { load(); }); });
    connect(this, &PresetPopupMenu::loadPreset, mainMenu, &MainMenu::loadPreset);
    addAction(m_propertiesAction);
    connect(m_propertiesAction, &QAction::triggered, this, [this] { runGuarded([this] { properties(); }); });
    connect(this, &PresetPopupMenu::showPresetProperties, mainMenu, &MainMenu::showPresetProperties);
    connect(this, &QMenu::aboutToShow, this, [this] { runGuarded([this] { setUpMenuItems(); }); });
}

void PresetPopupMenu::load() { emit loadPreset(m_presetFile); }

void PresetPopupMenu::properties() {
    QString description = m_presetFile;
    // Takes off the extension but leaves the dot, which works only for extensions of three
    // letters: "Studio.abc" becomes "Studio." and then "Studio.html".
    description.chop(3);
    emit showPresetProperties(description + QLatin1String(kDescriptionExtension));
}

void PresetPopupMenu::setUpMenuItems() {
    // presetName() is joined with the extension to match the form of m_presetFile: "Studio" and
    // "abc" give "Studio.abc". With an empty name only ".abc" is left, which equals no file that
    // has a base name, so "Load" stays enabled.
    const QString current = m_busContainer->presetName() + QLatin1Char('.') + m_templateExtension;
    std::cout << "PresetPopupMenu::setUpMenuItems(): my preset name " << m_presetFile.toStdString()
              << " current preset name " << current.toStdString() << std::endl;
    m_loadAction->setEnabled(current != m_presetFile);
    m_propertiesAction->setEnabled(true);
}
