// The File menu's commands: loading a configuration or a template file, saving the live network, the dialog they
// share, and the restore of the last known state one second after start.
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Answerer.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ETarnException.h"
#include "EnablerExceptions.h"
#include "ErrorTexts.h"
#include "ITarnDevice.h"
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

namespace {

// The line naming the devices whose streams other programs had left running that the load stopped, as the Devices
// menu names them; empty where it stopped none of them.
QString othersStoppedText(const std::optional<VelmorTarn::PutBack>& putBack, CTarnBusContainer& container,
                          ConnectionMenu& menu) {
    if (!putBack || putBack->othersStopped.empty()) return {};
    const std::vector<UInt64>& stopped = putBack->othersStopped;
    QStringList labels;
    try {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        container.getAllDevices(devices);
        for (VelmorTarn::ITarnDevice* device : devices) {
            if (std::find(stopped.begin(), stopped.end(), device->getGUID()) != stopped.end())
                labels << menu.labelOfDevice(device);
        }
    } catch (...) {
        return {};  // a device that went away meanwhile: nothing is said of what cannot be named
    }
    if (labels.isEmpty()) return {};
    const QString last = labels.takeLast();
    const QString named = labels.isEmpty() ? last : labels.join(QStringLiteral(", ")) + MainMenu::tr(" and ") + last;
    return MainMenu::tr("The streams other programs had left running on %1 were stopped for the load and could not "
                        "be put back: connect them again with the program that made them.")
        .arg(named);
}

}  // namespace

bool MainMenu::doLoad(const QString& path, bool isTemplate) {
    // A network that does not answer takes no load, and no device is blamed for it: nothing is changed.
    const auto silentBefore = [&] {
        if (m_busContainer->networkPresent()) return false;
        reportLoadFailure(path, "the network has not answered", networkSilentText().toStdString(),
                          tr("Nothing on the network was changed."));
        return true;
    };
    if (silentBefore()) return false;
    try {
        // The network is read once, before anything changes: what each device says of its output tells which
        // devices would fail the load by not answering, and what other programs left sending on it.
        const VelmorTarn::NetworkSending reading = m_busContainer->readNetwork();
        if (silentBefore()) return false;
        // Loading disconnects the whole network first: a file that cannot be applied must not get that far.
        if (const std::optional<CTarnBusContainer::LoadRefusal> refusal =
                m_busContainer->refusalOf(path, isTemplate, reading)) {
            try {
                VelmorTarn::throwETarnExceptionByOSStatus(refusal->code, nullptr);
            } catch (std::exception& e) {
                reportLoadFailure(path, e.what(), VelmorTarn::translateException(e), refusal->why);
            }
            return false;
        }
        // What the network holds now is kept, to be put back should the load fail once it has disconnected it.
        m_busContainer->keepNetwork(reading);
    } catch (...) {
        // Nothing was disconnected yet: the window says what was met, and that nothing changed.
        const QString cause = failureCause(std::current_exception());
        if (!silentBefore()) reportLoadFailure(path, "failed before the load", cause.toStdString(),
                                               tr("Nothing on the network was changed."));
        return false;
    }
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
        } else if (dynamic_cast<VelmorTarn::ETarnCommsException*>(&e) != nullptr) {
            why = m_busContainer->unreachableWhy(m_cms->getOffendingDevice());
        }
        reportFailedLoad(path, e.what(), QString::fromStdString(loadFailureText(e)), why);
        return false;
    } catch (ETarnCode code) {
        reportFailedLoad(path, "OSStatus = " + std::to_string(code),
                         QString::fromStdString(VelmorTarn::causeOfStatus(code)), QString());
        return false;
    } catch (...) {
        reportFailedLoad(path, "unknown exception", tr("Unknown error"), QString());
        return false;
    }
    tellShortenedNames();
    emit loadedConfiguration();
    return true;
}

void MainMenu::reportFailedLoad(const QString& path, const std::string& failure, const QString& text,
                                const QString& why) {
    const CTarnBusContainer::AfterFailedLoad after = putNetworkBack();
    const QString afterText = afterFailedLoadText(after);
    // A network that stopped answering is why, whatever a device was blamed for then; what was wrong with the file
    // is moot.
    if (after.fellSilent) {
        reportLoadFailure(path, failure, networkSilentText().toStdString(), afterText);
        return;
    }
    reportLoadFailure(path, failure, text.toStdString(), withLine(why, afterText));
}

QString MainMenu::failureCause(std::exception_ptr failure) {
    try {
        try {
            std::rethrow_exception(failure);
        } catch (ETarnCode code) {
            VelmorTarn::throwETarnExceptionByOSStatus(code, nullptr);
        }
    } catch (std::exception& e) {
        return QString::fromStdString(VelmorTarn::translateException(e));
    } catch (ETarnCode code) {
        return QString::fromStdString(VelmorTarn::causeOfStatus(code));
    } catch (...) {
    }
    return tr("Unknown error");
}

void MainMenu::tellShortenedNames() {
    const NamesNote note = shortenedNamesNote(m_cms->getShortenedNicknames(), *m_connectionMenu);
    if (!note.text.isEmpty()) showWarning(note.caption, note.text);
}

CTarnBusContainer::AfterFailedLoad MainMenu::putNetworkBack() {
    CTarnBusContainer::AfterFailedLoad after = m_busContainer->putNetworkBack();
    try {
        m_connectionMenu->forceDeviceMenuUpdate();
    } catch (...) {
        // The menu shows each device as the next refresh reads it; the window is what matters now.
    }
    return after;
}

QString MainMenu::afterFailedLoadText(const CTarnBusContainer::AfterFailedLoad& after) {
    return withLine(m_busContainer->afterFailedLoadText(after),
                    othersStoppedText(after.putBack, *m_busContainer, *m_connectionMenu));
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
    // application goes on. A network that stopped answering is the cause, whatever a device was blamed for.
    const auto report = [&](const QString& text, const QString& why = QString()) {
        const CTarnBusContainer::AfterFailedLoad after = putNetworkBack();
        showWarning(caption, after.fellSilent ? withLine(networkSilentText(), afterFailedLoadText(after))
                                              : withLine(withLine(text, why), afterFailedLoadText(after)));
    };
    try {
        try {
            m_busContainer->loadLastConfiguration();
            m_connectionMenu->forceDeviceMenuUpdate();
            tellShortenedNames();
        } catch (ETarnCode code) {
            VelmorTarn::throwETarnExceptionByOSStatus(code, m_cms->getOffendingDevice());
        }
    } catch (std::exception& e) {
        // Why is read before the put-back, which names no device of its own.
        QString why;
        if (dynamic_cast<VelmorTarn::ETarnCommsException*>(&e) != nullptr)
            why = m_busContainer->unreachableWhy(m_cms->getOffendingDevice());
        report(QString::fromStdString(loadFailureText(e)), why);
    } catch (ETarnCode code) {
        report(QString::fromStdString(VelmorTarn::causeOfStatus(code)));
    } catch (...) {
        report(tr("Unknown error"));
    }
}
