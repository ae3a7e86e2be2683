#include "tCMS.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include <QDir>

#include "ETarnException.h"
#include "IEEE1394Handles.h"
#include "IOKitLib.h"
#include "TarnTrace.h"

const QString g_strMainFilename = QStringLiteral("mainsave.tnc");
const QString g_strBackupFilename = QStringLiteral("backupsave.tnc");
const std::string g_strTrue = "1";
const std::string g_strPersistenceEnabled = "PersistenceEnabled";
const std::string g_strIAPEnabled = "IAPEnabled";
const std::string g_strConsoleDebugEnable = "EnableConsoleDebugOutput";
const std::string g_strIAPPort = "IAPPort";
const std::string g_strIAPPending = "IAPPending";

StdoutSink* stdoutsink = nullptr;

tCMS* tCMS::c_ptCMS = nullptr;
UInt32 tCMS::c_nRefCount = 0;
const QUuid tCMS::c_metadataCreatorID = QUuid::fromString(QStringLiteral("{6e634d65-49c2-44a0-8538-846f873d7894}"));

namespace {

// Clients use the service from one thread at a time; the lock only keeps a stray second thread from making a
// second object or losing a count.
std::mutex g_lifetimeMutex;

tCMS* getOrMakeLocked() {
    if (tCMS::c_ptCMS == nullptr) tCMS::c_ptCMS = new tCMS();
    return tCMS::c_ptCMS;
}

// The folder of the last-configuration pair: HOME + "/Tarn". Empty when HOME is unset or empty: the pair then
// has no place, rather than one at the root of the file system, shared by every user without a HOME.
QString lastConfigurationFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return QString::fromLocal8Bit(home) + QStringLiteral("/Tarn");
}

void sendStandardStreamsToNull() {
    std::cout.flush();
    std::cerr.flush();
    // Failing to reopen leaves the stream closed, which discards the output just the same.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return;
    if (std::freopen("/dev/null", "w", stderr) == nullptr) return;
}

}  // namespace

tCMS::tCMS() : m_plugInManager("Tarn/HAL", IID_IHALFactory) {
    const QString folder = lastConfigurationFolder();
    if (!folder.isEmpty()) {
        if (!QDir(folder).exists()) QDir().mkdir(folder);  // the last level only; a failure shows when saving
        m_mainPath = folder + "/" + g_strMainFilename;
        m_backupPath = folder + "/" + g_strBackupFilename;
    }  // else both paths stay empty, and saving and loading the pair fail with their messages

    try {
        m_applicationProperties.populate();
    } catch (ETarnCode) {
        TarnTrace("tCMS Constructor. Failed to populate application properties object.\n");
    } catch (VelmorTarn::ETarnException&) {
        TarnTrace("tCMS Constructor. Failed to populate application properties object.\n");
    }

    m_persistenceEnabled = m_applicationProperties.getValue(g_strPersistenceEnabled) == g_strTrue ? 1 : 0;
    m_remoteAccessEnabled = m_applicationProperties.getValue(g_strIAPEnabled) == g_strTrue ? 1 : 0;
    if (m_applicationProperties.getValue(g_strConsoleDebugEnable) != g_strTrue) sendStandardStreamsToNull();
    if (m_remoteAccessEnabled == 1) createHTTPServer();
}

tCMS::~tCMS() {
    delete stdoutsink;
    stdoutsink = nullptr;
    for (IEEE1394InterfaceObject* handle : m_interfaceHandles) IOObjectRelease(fw1394::IOObjectOf(handle));
}

tCMS* tCMS::gettCMS() {
    std::lock_guard<std::mutex> lock(g_lifetimeMutex);
    return getOrMakeLocked();
}

tCMS* tCMS::gettCMSAndIncrementRefCount() {
    std::lock_guard<std::mutex> lock(g_lifetimeMutex);
    tCMS* service = getOrMakeLocked();  // a construction that throws counts nothing
    ++c_nRefCount;
    return service;
}

void tCMS::releaseRefCount() {
    tCMS* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lifetimeMutex);
        if (c_nRefCount == 0) return;
        if (--c_nRefCount == 0) doomed = std::exchange(c_ptCMS, nullptr);
    }
    delete doomed;
}

UInt32 tCMS::getStreamingDriverIsochID() { return m_streamingDriverIsochID++; }

void tCMS::createHTTPServer() {}

VelmorTarn::IApplicationProperties* tCMS::getApplicationProperties() { return &m_applicationProperties; }

namespace VelmorTarn {

ItCMS* createtCMS() { return tCMS::gettCMSAndIncrementRefCount(); }

void releaseCMS() { tCMS::releaseRefCount(); }

}  // namespace VelmorTarn
