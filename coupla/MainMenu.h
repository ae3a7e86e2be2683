// The menu bar of the menu application, which has no main window: File (configuration and template files, the
// presets, Quit), an empty Debug menu, Help (Preferences, About) and the Devices menu. One second after it is built
// it restores the network's last known state.
#pragma once

#include <exception>
#include <string>
#include <map>

#include <QObject>
#include <QString>
#include <QTimer>

#include "CTarnBusContainer.h"

namespace VelmorTarn {
class ItCMS;
}

class About;
class CTarnBusContainer;
class ConnectionMenu;
class Preferences;
class PreferencesImplementation;
class QAction;
class QMenu;
class QMenuBar;
class QTextBrowser;

class MainMenu : public QObject {
    Q_OBJECT

public:
    // Builds the menus, shows the menu bar, attaches the Devices menu to the container and arms the restore.
    // Enabler failures while the Devices menu is set up reach the caller.
    MainMenu(CTarnBusContainer* busContainer, VelmorTarn::ItCMS* cms);
    ~MainMenu() override;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The presets listed under "Preset configurations", once, from the preset folder.
    void populatePresets();
    // Takes the check mark off every preset.
    void uncheckPresets();
    // One modal file dialog, asked through the platform's answerer: open when open is true, else save. True when
    // a file was chosen; the answer lands in result, and its folder and name are remembered for the next dialog.
    bool showFileDlg(bool open, const QString& filter, const QString& name, const QString& caption, QString& result);
    // Loads a configuration or template file onto the network; a failure shows the load-failure window, with why
    // the file failed when that can be told. A file that cannot be applied (the service would refuse it, or
    // devices it names are not on the bus) is refused before the network is touched. Whatever the load fails with
    // is said in the window (a status of no class of the enabler's as its cause), the network it disconnected is
    // put back, and the window's last lines say what it holds then; the application goes on.
    bool doLoad(const QString& path, bool isTemplate);
    // Saves the live network, adding ".tnc" to a path without it; a failure shows the save-failure window.
    void doSave(const QString& path);

    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* presetMenu() const { return m_presetMenu; }
    QMenu* debugMenu() const { return m_debugMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    ConnectionMenu* connectionMenu() const { return m_connectionMenu; }
    Preferences* preferences() const { return m_preferences; }
    PreferencesImplementation* preferencesImplementation() const { return m_preferencesImplementation; }
    About* about() const { return m_about; }
    QTextBrowser* descriptionWindow() const { return m_presetDescription; }
    QTimer* restoreTimer() { return &m_restoreTimer; }
    QAction* quitAction() const { return m_quitAction; }
    const std::map<QString, int>& presetMap() const { return m_presetMap; }
    const QString& templateExtension() const { return m_templateExtension; }

public slots:
    virtual void forceBusRecache();
    virtual void loadConfig();
    virtual void loadTemplate();
    virtual void saveConfig();
    virtual void loadPreset(const QString& file);
    void showPresetProperties(const QString& file);
    // Puts the check mark on the preset the live configuration came from.
    void setUpFileMenuItems();
    // The start-up restore of the last known state.
    void loadLastConfiguration();

signals:
    void loadedConfiguration();

private:
    // Runs one of the three file commands.
    void fileCommand(bool open, const QString& filterText, const QString& extension, const QString& caption,
                     void (MainMenu::*then)(const QString&));
    void loadChosenConfiguration(const QString& path);
    void loadChosenTemplate(const QString& path);
    // The load-failure window for the file at path: the path, the failure's text and, when not empty, why; the
    // trace names the failure as it was raised.
    void reportLoadFailure(const QString& path, const std::string& failure, const std::string& text,
                           const QString& why);
    // After a load that succeeded: a warning naming the devices that keep a shorter name than the file gave them.
    void tellShortenedNames();
    // The text of a load's failure: the enabler's words, naming whose streams found no room where the bus had none.
    std::string loadFailureText(std::exception& e);
    // After a load that failed, once its failure has been read: the network kept before it, put back where the
    // network still answers, and the Devices menu refreshed.
    CTarnBusContainer::AfterFailedLoad putNetworkBack();
    // The lines that say what the network holds then (CTarnBusContainer::afterFailedLoadText), and, of the streams
    // other programs had left running, those the load stopped, as the Devices menu names their devices.
    QString afterFailedLoadText(const CTarnBusContainer::AfterFailedLoad& after);
    // The window of a load that failed once it had begun to change the network: the failure's text (the network's
    // silence where it stopped answering), why, and what the network holds after the put-back.
    void reportFailedLoad(const QString& path, const std::string& failure, const QString& text, const QString& why);
    // The text a failure met before anything changed reads as: the enabler's words, or the cause of a status.
    static QString failureCause(std::exception_ptr failure);
    // A file of the preset folder, as a path on this system.
    QString presetPath(const QString& file) const;
    // Quit, as the platform places it.
    void addQuit();

    CTarnBusContainer* m_busContainer;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_debugMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    ConnectionMenu* m_connectionMenu = nullptr;
    QAction* m_preferencesAction = nullptr;
    QAction* m_aboutAction = nullptr;
    Preferences* m_preferences = nullptr;
    PreferencesImplementation* m_preferencesImplementation = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_presetMenu = nullptr;
    QAction* m_loadConfigAction = nullptr;
    QAction* m_saveConfigAction = nullptr;
    QAction* m_loadTemplateAction = nullptr;
    QTextBrowser* m_presetDescription = nullptr;
    QString m_lastFolder;
    QString m_lastFileName;
    QString m_configExtension;
    QString m_presetFolder;
    QString m_templateExtension;
    std::map<QString, int> m_presetMap;
    About* m_about = nullptr;
    VelmorTarn::ItCMS* m_cms;
    QAction* m_helpAction = nullptr;
    QAction* m_quitAction = nullptr;
    QTimer m_restoreTimer;
};
