// Configurations as text: the live network written as configuration XML, a configuration applied to the
// network, and the last-configuration pair in the user's folder.
//
// Applying is all or nothing as far as the caller can tell: a text that is not a configuration is refused
// before anything changes, and a restore that fails, or that a bus reset overtook, leaves every device
// disconnected, at the rates they had, with no plug or stream of the computer made for it, under the names they
// had, and reports why.
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QString>

#include "BusChanges.h"
#include "ConfigurationIntake.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "Loader.h"
#include "Reader.h"
#include "RestoreUndo.h"
#include "Restorer.h"
#include "Saver.h"
#include "TarnTrace.h"
#include "WritableBusManager.h"
#include "Writer.h"
#include "tCMS.h"

using VelmorTarn::raise;

namespace {

const char kNoLastConfigurationFolder[] = "tCMS: HOME is not set, so the last configuration has no folder";

// Whether a failure is the enabler's for a device it could not reach (ETarnCommsException's code).
bool failedUnreachable(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (ETarnCode code) {
        return code == VelmorTarn::failureCode<VelmorTarn::ETarnCommsException>();
    } catch (...) {
    }
    return false;
}

// The bus generation of the first bus manager, when its class can tell; a bus reset changes it.
bool busGeneration(const std::vector<VelmorTarn::ITarnBusManager*>& busManagers, UInt32* generation) {
    if (busManagers.empty()) return false;
    auto* writable = dynamic_cast<WritableBusManager*>(busManagers.front());
    return writable != nullptr && writable->getBusGeneration(generation) == noErr;
}

// Reads a file of the last-configuration pair; false when it is missing, or when it holds nothing that can be
// applied, as a text given to setConfiguration.
bool readConfigurationFile(const QString& path, Reader& reader) {
    try {
        Loader loader(path);
        QString text;
        if (!loader.load(text)) return false;
        if (const std::optional<std::string> fault = ConfigurationIntake::read(text.toStdString(), reader)) {
            TarnTrace("tCMS::loadLastConfiguration(): %s: %s\n", qPrintable(path), fault->c_str());
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// A save writes a temporary file beside its target and renames it over the target at the end, so a process
// killed in between leaves the temporary ("mainsave.tnc.XXXXXX", six characters after the dot) behind. The
// next save of the pair removes those of either file that no save has written to for a while: another process
// saving the pair at this moment (two applications share HOME) keeps the one it is writing.
constexpr qint64 kStaleTemporaryAgeSeconds = 60;

void removeStaleTemporaries(const QString& target) {
    const QFileInfo file(target);
    QDir folder = file.dir();
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryAgeSeconds);
    const QFileInfoList candidates = folder.entryInfoList({file.fileName() + QStringLiteral(".??????")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& candidate : candidates) {
        if (candidate.lastModified().toUTC() >= staleBefore) continue;
        if (!folder.remove(candidate.fileName())) {
            TarnTrace("tCMS::saveLastConfiguration(): could not remove %s\n", qPrintable(candidate.fileName()));
        }
    }
}

}  // namespace

void tCMS::getConfiguration(std::string& configuration) { configuration = configurationText().toStdString(); }

QString tCMS::configurationText() {
    Writer writer;
    writer.setBusMgrs(m_busManagers);
    QString text;
    if (!writer.write(text)) {
        // The network is left as it is: a configuration that cannot be written is no reason to tear it down.
        TarnTrace("tCMS::getConfiguration(): the network could not be written as a configuration\n");
        raise<VelmorTarn::ETarnFileOperationException>();
    }
    return text;
}

void tCMS::setConfiguration(const std::string& configuration, bool substitute, bool keepPlaceholders, bool) {
    m_shortenedNicknames.clear();
    // Read and checked whole first: a text that is not a configuration, or one the restorer could apply only part
    // of, must not cost the user the network as it is.
    Reader reader;
    if (const std::optional<std::string> fault = ConfigurationIntake::read(configuration, reader)) {
        TarnTrace("tCMS::setConfiguration(): the configuration cannot be applied: %s\n", fault->c_str());
        raise<VelmorTarn::ETarnFileOperationException>();
    }
    applyConfiguration(reader, substitute, keepPlaceholders);
}

void tCMS::putConfigurationBack(const std::string& configuration, PutBackRound& round) {
    round.deviceAtFault = 0;
    m_shortenedNicknames.clear();
    Reader reader;
    if (const std::optional<std::string> fault = ConfigurationIntake::read(configuration, reader)) {
        TarnTrace("tCMS::putConfigurationBack(): the kept network cannot be applied: %s\n", fault->c_str());
        raise<VelmorTarn::ETarnFileOperationException>();
    }
    applyConfiguration(reader, false, true, &round);
}

void tCMS::applyConfiguration(Reader& reader, bool substitute, bool keepPlaceholders, PutBackRound* putBack) {
    const std::set<UInt64>* putBackSetAside = putBack != nullptr ? &putBack->setAside : nullptr;
    Restorer restorer;
    restorer.m_substitute = substitute;
    restorer.m_keepPlaceholders = keepPlaceholders;
    if (putBackSetAside != nullptr) restorer.m_setAside = *putBackSetAside;
    // Which device stands for which of the file is asked of the network as it is before the disconnect, as the
    // applications asked it before the load.
    restorer.pairAhead(reader.getConfiguration(), m_busManagers);
    // A bus reset from here on, the disconnection's time included, is why a failure that follows it failed.
    m_interruptedByBusReset = false;
    UInt32 generationAtStart = 0;
    const bool followsGenerationFromStart = busGeneration(m_busManagers, &generationAtStart);
    // A put-back gives back what it can: a device that cannot even be stopped costs the others nothing.
    if (putBackSetAside != nullptr) disconnectEachDevice(*putBackSetAside);
    else disconnectAll();
    RestoreUndo undo(m_busManagers);
    UInt32 generationBefore = 0;
    const bool followsGeneration = busGeneration(m_busManagers, &generationBefore);
    // A bus reset while the configuration is applied frees every isochronous resource and ends the devices'
    // claims until the bus manager has claimed them again: what was set up in the old generation cannot be
    // trusted to run, and checks made after the reset fail for that reason alone.
    const auto movedOnFrom = [&](UInt32 generation) {
        UInt32 generationNow = 0;
        return !busGeneration(m_busManagers, &generationNow) || generationNow != generation;
    };
    const auto overtakenByBusReset = [&] { return followsGeneration && movedOnFrom(generationBefore); };
    try {
        restorer.restore(reader.getConfiguration(), m_busManagers);
        if (!restorer.placedNoneOfItsDevices()) adjustInputPhase();
        if (overtakenByBusReset()) raise<VelmorTarn::ETarnCommsException>();
    } catch (...) {
        const bool overtaken = overtakenByBusReset();
        const bool unreachable = failedUnreachable(std::current_exception());
        const bool resetSinceStart = followsGenerationFromStart && movedOnFrom(generationAtStart);
        // No device is to blame for a failure a bus reset brought about.
        if (putBack != nullptr && !overtaken && !(unreachable && resetSinceStart))
            putBack->deviceAtFault = restorer.deviceOfFailedStep();
        // Until the reset is handled the FireWire layer still addresses the old generation, and the bus manager
        // has not claimed the devices again: let both catch up so that the devices can be stopped and their
        // resources given back.
        if (overtaken) handlePendingBusChange();
        disconnectAfterFailedRestore(putBackSetAside);
        undo.giveBack();
        // A device the restore could not reach after a bus reset that came while the network was disconnected for
        // it was unreachable for the reset, as one the reset overtook is.
        m_interruptedByBusReset = overtaken || (unreachable && resetSinceStart);
        if (overtaken) {
            TarnTrace("tCMS::setConfiguration(): the bus was reset while the configuration was applied\n");
            // Whatever a check named, it named because of the reset; a device the restore could not reach is the
            // one it was working with when the reset came, and stays named.
            if (!unreachable) m_busManagers.front()->setIDeviceObject(nullptr);
            raise<VelmorTarn::ETarnCommsException>();
        }
        throw;
    }
    // Names last, once nothing can fail the apply any more: a device renamed by an apply that then failed would
    // keep the failed file's name, and no undo would give its own back.
    m_shortenedNicknames = restorer.restoreDeviceNicknames();
}

std::vector<VelmorTarn::ShortenedNickname> tCMS::getShortenedNicknames() { return m_shortenedNicknames; }

void tCMS::handlePendingBusChange() { VelmorTarn::hearBusChanges(m_busManagers); }

void tCMS::disconnectAfterFailedRestore(const std::set<UInt64>* putBackSetAside) {
    // The restore's failure is the one to report. A device that cannot even be stopped is left as it is, and costs
    // the others nothing: each is stopped and let go of its connections on its own, so that none is left listed as
    // connected to a device whose streams the failed restore stopped.
    disconnectEachDevice(putBackSetAside != nullptr ? *putBackSetAside : std::set<UInt64>{});
}

void tCMS::saveLastConfiguration() {
    if (m_mainPath.isEmpty()) {
        TarnTrace("%s\n", kNoLastConfigurationFolder);
        TarnTrace("tCMS::saveLastConfiguration(): failed to save configuration\n");
        return;
    }
    bool saved = false;
    try {
        // Written as text once and encoded once, by the saver. A network that cannot be written leaves the
        // pair as it was.
        const QString text = configurationText();
        removeStaleTemporaries(m_mainPath);
        removeStaleTemporaries(m_backupPath);
        // Each file is replaced whole or not at all, and the backup only after the main file: whatever fails,
        // at least one of the two holds a complete configuration.
        saved = Saver(m_mainPath).save(text) && Saver(m_backupPath).save(text);
    } catch (...) {
    }
    if (!saved) TarnTrace("tCMS::saveLastConfiguration(): failed to save configuration\n");
}

void tCMS::loadLastConfiguration() {
    m_shortenedNicknames.clear();
    // The two files hold the same text; the backup serves when the main file is missing, empty or damaged.
    if (m_mainPath.isEmpty()) {
        TarnTrace("%s\n", kNoLastConfigurationFolder);
        TarnTrace("tCMS::loadLastConfiguration(): failed to load last configuration\n");
        return;
    }
    auto reader = std::make_unique<Reader>();
    if (!readConfigurationFile(m_mainPath, *reader)) {
        reader = std::make_unique<Reader>();
        if (!readConfigurationFile(m_backupPath, *reader)) {
            TarnTrace("tCMS::loadLastConfiguration(): failed to load last configuration\n");
            return;
        }
        TarnTrace("tCMS::loadLastConfiguration(): the main file holds no configuration; applying the backup\n");
    }
    applyConfiguration(*reader, false, false);
}

void tCMS::discardLastConfiguration() {
    QFile::remove(m_mainPath);
    QFile::remove(m_backupPath);
}
