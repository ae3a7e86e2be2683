// The File menu's commands: loading a configuration or a template file, saving the live network, the dialog they
// share, and the restore of the last known state one second after start.
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "Answerer.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ETarnException.h"
#include "EnablerExceptions.h"
#include "ErrorTexts.h"
#include "ItCMS.h"
#include "MainMenu.h"
#include "NetworkPresence.h"
#include "ShortenedNamesNote.h"
#include "StatusCauses.h"
#include "WarningDialogImplementation.h"
#include "WriteFailure.h"

namespace {

const char kConfigurationFilter[] = "Tarn Configuration Files (*.";
const char kTemplateFilter[] = "Tarn Template Files (*.";

void showWarning(const QString& caption, const QString& message) {
    WarningDialogImplementation::createWarningDialog(caption)->addMessage(message);
}

// The text with the line below it; either alone when the other is empty.
QString withLine(const QString& text, const QString& line) {
    if (text.isEmpty() || line.isEmpty()) return text + line;
    return text + QLatin1Char('\n') + line;
}

}  // namespace

bool MainMenu::showFileDlg(bool open, const QString& filter, const QString& name, const QString& caption,
                           QString& result) {
    platform::Question question;
    question.kind = open ? platform::QuestionKind::OpenFile : platform::QuestionKind::SaveFile;
    question.caption = caption.toStdString();
    // The dialog starts at the remembered folder with the name proposed in it; a chosen folder is remembered with
    // its closing "/", which the dialog adds itself.
    QString folder = m_lastFolder;
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    question.folder = folder.toStdString();
    question.name = name.toStdString();
    question.filters = {filter.toStdString()};
    result = QString::fromStdString(platform::Ask(question).path);
    if (result.isEmpty()) return false;
    const qsizetype slash = result.lastIndexOf(QLatin1Char('/'));
    m_lastFolder = result.left(slash + 1);
    m_lastFileName = result.mid(slash + 1);
    return true;
}

void MainMenu::fileCommand(bool open, const QString& filterText, const QString& extension, const QString& caption,
                           void (MainMenu::*then)(const QString&)) {
    const QString filter = filterText + extension + QLatin1Char(')');
    // The remembered file is proposed only to the command of its own kind.
    const QString name = m_lastFileName.right(3) == extension ? m_lastFileName : QString();
    QString chosen;
    if (!showFileDlg(open, filter, name, caption, chosen)) return;
    (this->*then)(chosen);
}

void MainMenu::loadChosenConfiguration(const QString& path) { doLoad(path, false); }
void MainMenu::loadChosenTemplate(const QString& path) { doLoad(path, true); }

void MainMenu::loadConfig() {
    fileCommand(true, QLatin1String(kConfigurationFilter), m_configExtension, tr("Load configuration"),
                &MainMenu::loadChosenConfiguration);
}

void MainMenu::loadTemplate() {
    fileCommand(true, QLatin1String(kTemplateFilter), m_templateExtension, tr("Load template"),
                &MainMenu::loadChosenTemplate);
}

void MainMenu::saveConfig() {
    fileCommand(false, QLatin1String(kConfigurationFilter), m_configExtension, tr("Save configuration"),
                &MainMenu::doSave);
}

bool MainMenu::doLoad(const QString& path, bool isTemplate) {
    // Loading disconnects the whole network first: a file that cannot be applied must not get that far.
    if (const std::optional<CTarnBusContainer::LoadRefusal> refusal = m_busContainer->refusalOf(path, isTemplate)) {
        try {
            VelmorTarn::throwETarnExceptionByOSStatus(refusal->code, nullptr);
        } catch (std::exception& e) {
            reportLoadFailure(path, e.what(), VelmorTarn::translateException(e), refusal->why);
        }
        return false;
    }
    // What the network holds now is kept, to be put back should the load fail once it has disconnected it.
    m_busContainer->keepNetwork();
    // A load that fails is said in its window, whatever it failed with; the application goes on.
    try {
        try {
            m_cms->disconnectAll();
            m_connectionMenu->forceDeviceMenuUpdate();
            m_busContainer->loadConfiguration(path, isTemplate);
            m_connectionMenu->forceDeviceMenuUpdate();
        } catch (ETarnCode code) {
            // A code of the enabler's is raised again as its class; one of no class stays a code.
            VelmorTarn::throwETarnExceptionByOSStatus(code, m_cms->getOffendingDevice());
        }
    } catch (std::exception& e) {
        // The bus can change between the check and the load.
        QString why;
        if (dynamic_cast<VelmorTarn::ETarnRestoreNotAllDevicesFound*>(&e) != nullptr) {
            why = m_busContainer->missingDevicesOf(path, isTemplate);
        } else if (dynamic_cast<VelmorTarn::ETarnUnsupportedSampleRate*>(&e) != nullptr) {
            why = m_busContainer->rateRefusedBy(m_cms->getOffendingDevice());
        }
        const std::string text = loadFailureText(e);
        reportLoadFailure(path, e.what(), text, withLine(why, putNetworkBack()));
        return false;
    } catch (ETarnCode code) {
        reportLoadFailure(path, "OSStatus = " + std::to_string(code), VelmorTarn::causeOfStatus(code),
                          putNetworkBack());
        return false;
    } catch (...) {
        reportLoadFailure(path, "unknown exception", tr("Unknown error").toStdString(), putNetworkBack());
        return false;
    }
    tellShortenedNames();
    emit loadedConfiguration();
    return true;
}

void MainMenu::tellShortenedNames() {
    const QString note = shortenedNamesNote(m_cms->getShortenedNicknames(), *m_connectionMenu);
    if (!note.isEmpty()) showWarning(tr("Names shortened"), note);
}

QString MainMenu::putNetworkBack() {
    const QString text = CTarnBusContainer::putBackText(m_busContainer->putNetworkBack());
    m_connectionMenu->forceDeviceMenuUpdate();
    return text;
}

std::string MainMenu::loadFailureText(std::exception& e) {
    // Where the bus had no room for the configuration's streams, the service names whose streams found none, as a
    // join names them.
    VelmorTarn::ITarnDevice* blamed = m_cms->getOffendingDevice();
    if (blamed == nullptr) return VelmorTarn::translateException(e);
    try {
        return VelmorTarn::translateFailureOf(e, m_connectionMenu->labelOfDevice(blamed).toStdString());
    } catch (...) {
        return VelmorTarn::translateException(e);  // a device that went away meanwhile is not named
    }
}

void MainMenu::reportLoadFailure(const QString& path, const std::string& failure, const std::string& text,
                                 const QString& why) {
    std::cout << "MainMenu::loadConfiguration(): failed - " << failure << std::endl;
    QString message = tr("Failed to load the configuration from file path:") + QLatin1Char('\n') + path +
                      QLatin1Char('\n') + QString::fromStdString(text);
    if (!why.isEmpty()) message += QLatin1Char('\n') + why;
    // What the window says, for whoever reads the trace after the window is gone.
    std::cout << "MainMenu::loadConfiguration(): " << message.toStdString() << std::endl;
    showWarning(tr("Load configuration failed"), message);
}

void MainMenu::doSave(const QString& path) {
    const QString suffix = QLatin1Char('.') + m_configExtension;
    QString target = path;
    if (target.right(4) != suffix) {
        target += suffix;
        m_lastFileName += suffix;
    }
    using Why = CTarnBusContainer::SaveRefusal::Why;
    CTarnBusContainer::SaveRefusal refusal;
    if (m_busContainer->saveConfiguration(target, &refusal)) return;
    QString message = tr("Failed to save the configuration to file path:") + QLatin1Char('\n') + target;
    if (refusal.why == Why::LockedOrReadOnly) message += QLatin1Char('\n') + tr("The file is locked or read-only.");
    if (refusal.why == Why::WriteOnly)
        message += QLatin1Char('\n') + tr("The file can be written but not read, and saving it needs both.");
    // The cause in the words the patchbay says it in, as a sentence of its own.
    if (refusal.why == Why::NotWritten) {
        QString cause = QString::fromUtf8(platform::WriteFailureWords(platform::WriteFailureOf(refusal.error)));
        cause[0] = cause[0].toUpper();
        message += QLatin1Char('\n') + cause;
    }
    // Nothing of the network could be read: its end, not the file, is why.
    if (refusal.why == Why::NetworkGone) message += QLatin1Char('\n') + networkSilentText();
    showWarning(tr("Save configuration failed"), message);
}

void MainMenu::loadLastConfiguration() {
    const QString caption = tr("Restoring last known state failed");
    // As for loading: every failure is said in its window, with what the network holds after the put-back, and the
    // application goes on.
    try {
        try {
            m_busContainer->loadLastConfiguration();
            m_connectionMenu->forceDeviceMenuUpdate();
            tellShortenedNames();
        } catch (ETarnCode code) {
            VelmorTarn::throwETarnExceptionByOSStatus(code, m_cms->getOffendingDevice());
        }
    } catch (std::exception& e) {
        const QString text = QString::fromStdString(loadFailureText(e));
        showWarning(caption, withLine(text, putNetworkBack()));
    } catch (ETarnCode code) {
        showWarning(caption, withLine(QString::fromStdString(VelmorTarn::causeOfStatus(code)), putNetworkBack()));
    } catch (...) {
        showWarning(caption, withLine(tr("Unknown error"), putNetworkBack()));
    }
}
