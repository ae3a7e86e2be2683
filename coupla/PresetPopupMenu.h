// The submenu of one preset under "Preset configurations": "Load" applies the preset as a template, "Properties..."
// shows its description. "Load" is disabled while the live configuration is that preset.
#pragma once

#include <QMenu>
#include <QString>

class CTarnBusContainer;
class MainMenu;
class QAction;

class PresetPopupMenu : public QMenu {
    Q_OBJECT

public:
    // file: the preset's file name with its extension, without folder.
    PresetPopupMenu(QMenu* parent, MainMenu* mainMenu, CTarnBusContainer* busContainer, const QString& file);
    ~PresetPopupMenu() override = default;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    QAction* loadAction() const { return m_loadAction; }
    QAction* propertiesAction() const { return m_propertiesAction; }

public slots:
    void load();
    void properties();
    void setUpMenuItems();

signals:
    void loadPreset(const QString& file);
    void showPresetProperties(const QString& descriptionFile);

private:
    CTarnBusContainer* m_busContainer;
    QString m_presetFile;
    QString m_templateExtension;
    QAction* m_loadAction;
    QAction* m_propertiesAction;
};
