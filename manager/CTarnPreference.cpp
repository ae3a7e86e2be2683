/*
 * Keeps the application's settings as strings in one shared object, filled from the user defaults
 * when it is first asked for. Setters change only the copy in memory; nothing is stored until
 * save() runs. One mutex guards the shared object's creation and removal, another its fields. The
 * free functions give the rest of the program access to it without handling the object, and the
 * last two end the application or bring it to the front.
 */
#include "CTarnPreference.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "NSApplication.h"
#include "NSAutoreleasePool.h"
#include "NSBundle.h"
#include "NSTimer.h"
#include "NSUserDefaults.h"

// These are the keys in the user's stored defaults: with a changed key, the value saved under the
// old one is no longer found.
const char* const GEN_PRESET_NAME = "PresetName";
const char* const GEN_SAMPLING_RATE = "SamplingRate";
const char* const GEN_RESTORE_GUID = "RestoreGUID";
const char* const GEN_AUTO_START = "AutoStart";
const char* const GEN_DETER_CHECK = "DeterCheck";
const char* const GEN_CONFIRM_CHECK = "ConfirmCheck";
const char* const GEN_VERSION = "Version";

namespace {

constexpr const char* kYes = "YES";
constexpr const char* kNo = "NO";
constexpr const char* kDefaultRate = "48000";

// The rates a network runs at; any other rate is stored as the default.
constexpr unsigned long kStorableRates[] = {32000, 44100, 48000, 88200, 96000, 192000};

std::mutex g_sharedMutex;
std::unique_ptr<CTarnPreference> g_shared;

// Only 1 is stored as yes; 0, 2 or -1 all become "NO".
std::string flagText(int value) { return value == 1 ? kYes : kNo; }
// Reading is the looser side: any text but "NO" counts as yes, even an empty one.
bool flagValue(const std::string& text) { return text != kNo; }

}  // namespace

CTarnPreference* CTarnPreference::sharedPreference() {
    // The lock lets two threads asking at once get the same object. It does not cover the use of
    // the returned pointer.
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) g_shared.reset(new CTarnPreference);
    return g_shared.get();
}

void CTarnPreference::resetSharedPreference() {
    std::lock_guard lock(g_sharedMutex);
    // Pointers handed out earlier are invalid from here, and changes not saved are lost. The next
    // sharedPreference() reads the user defaults afresh.
    g_shared.reset();
}

CTarnPreference::CTarnPreference() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Registered values only stand in for keys the user has no value for. Without them a missing
    // flag would read as empty text, which flagValue takes for yes. The version has no entry,
    // since it is written but not read here.
    defaults->registerDefaults({{GEN_PRESET_NAME, ""},
                                {GEN_SAMPLING_RATE, kDefaultRate},
                                {GEN_RESTORE_GUID, ""},
                                {GEN_AUTO_START, kNo},
                                {GEN_DETER_CHECK, kNo},
                                {GEN_CONFIRM_CHECK, kNo}});
    auto value = [defaults](const char* key) { return defaults->stringForKey(key).value_or(std::string()); };
    m_presetName = value(GEN_PRESET_NAME);
    m_samplingRate = value(GEN_SAMPLING_RATE);
    m_restoreGUID = value(GEN_RESTORE_GUID);
    m_autoStart = value(GEN_AUTO_START);
    m_deterCheck = value(GEN_DETER_CHECK);
    m_confirmCheck = value(GEN_CONFIRM_CHECK);
    // An application that starts automatically never asks whether it should.
    if (m_autoStart == kYes) m_confirmCheck = kYes;
}

// The pointer to member lets one locked function serve all the getters. It returns a copy, so the
// caller's text stays as it is when another thread writes the field.
std::string CTarnPreference::read(std::string CTarnPreference::*field) {
    std::lock_guard lock(m_mutex);
    return this->*field;
}

void CTarnPreference::write(std::string CTarnPreference::*field, std::string value) {
    std::lock_guard lock(m_mutex);
    this->*field = std::move(value);
}

void CTarnPreference::save() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    NSBundle* bundle = NSBundle::mainBundle();
    const std::string version =
        bundle != nullptr ? bundle->objectForInfoDictionaryKey("CFBundleVersion").value_or(std::string()) : std::string();
    // Held over all the fields, so that no setter gets in between and the stored values belong
    // together. The fields are used directly because the getters would take this same lock.
    std::lock_guard lock(m_mutex);
    defaults->setObject(version, GEN_VERSION);
    defaults->setObject(m_presetName, GEN_PRESET_NAME);
    defaults->setObject(m_samplingRate, GEN_SAMPLING_RATE);
    defaults->setObject(m_restoreGUID, GEN_RESTORE_GUID);
    defaults->setObject(m_autoStart, GEN_AUTO_START);
    defaults->setObject(m_deterCheck, GEN_DETER_CHECK);
    defaults->setObject(m_confirmCheck, GEN_CONFIRM_CHECK);
    // Asks for the values to be written out now instead of at some later time.
    defaults->synchronize();
}

std::string CTarnPreference::presetName() { return read(&CTarnPreference::m_presetName); }
std::string CTarnPreference::samplingRate() { return read(&CTarnPreference::m_samplingRate); }
std::string CTarnPreference::restoreGUID() { return read(&CTarnPreference::m_restoreGUID); }
std::string CTarnPreference::autoStart() { return read(&CTarnPreference::m_autoStart); }
std::string CTarnPreference::deterCheck() { return read(&CTarnPreference::m_deterCheck); }
std::string CTarnPreference::confirmCheck() { return read(&CTarnPreference::m_confirmCheck); }

void CTarnPreference::setPresetName(const std::string& name) { write(&CTarnPreference::m_presetName, name); }
void CTarnPreference::setRestoreGUID(const std::string& guid) { write(&CTarnPreference::m_restoreGUID, guid); }

void CTarnPreference::setSamplingRate(unsigned long rate) {
    // A rate outside the list keeps this text: 96000 is stored as "96000", but 22050 or 0 as
    // "48000".
    std::string text = kDefaultRate;
    for (unsigned long storable : kStorableRates)
        if (rate == storable) text = std::to_string(rate);
    write(&CTarnPreference::m_samplingRate, std::move(text));
}

void CTarnPreference::setAutoStart(int value) { write(&CTarnPreference::m_autoStart, flagText(value)); }
void CTarnPreference::setDeterCheck(int value) { write(&CTarnPreference::m_deterCheck, flagText(value)); }
void CTarnPreference::setConfirmCheck(int value) { write(&CTarnPreference::m_confirmCheck, flagText(value)); }

bool CTarnPreference::checkAutoStart() { return flagValue(autoStart()); }
bool CTarnPreference::checkDeterCheck() { return flagValue(deterCheck()); }
bool CTarnPreference::checkConfirmCheck() { return flagValue(confirmCheck()); }

void setSampleRateToPreference(unsigned long rate) {
    // Declared first and so destroyed last: objects autoreleased during the call are let go when
    // the function returns, even on a thread that has no pool of its own. The functions below do
    // the same.
    NSAutoreleasePool pool;
    CTarnPreference::sharedPreference()->setSamplingRate(rate);
}

unsigned long getSampleRateFromPreference() {
    NSAutoreleasePool pool;
    // Text that doesn't begin with a number gives 0. The setter cannot store such text, but the
    // user defaults are taken as they are found.
    return std::strtoul(CTarnPreference::sharedPreference()->samplingRate().c_str(), nullptr, 10);
}

void setConfigPathToPreference(const std::string& path) {
    NSAutoreleasePool pool;
    // What is kept as the preset name is the preset file's path; the matcher later looks for a
    // document with exactly this path.
    CTarnPreference::sharedPreference()->setPresetName(path);
}

std::string getConfigPathFromPreference() {
    NSAutoreleasePool pool;
    return CTarnPreference::sharedPreference()->presetName();
}

void setRestoreGUIDToPreference(const std::string& guid) {
    NSAutoreleasePool pool;
    CTarnPreference::sharedPreference()->setRestoreGUID(guid);
}

std::string getRestoreGUIDFromPreference() {
    NSAutoreleasePool pool;
    // The matcher compares this text with the GUID text of the devices present, so it must be
    // stored in that same form.
    return CTarnPreference::sharedPreference()->restoreGUID();
}

void setAutoStartToPreference(int value) {
    NSAutoreleasePool pool;
    CTarnPreference::sharedPreference()->setAutoStart(value);
}

void setDeterCheckToPreference(int value) {
    NSAutoreleasePool pool;
    CTarnPreference::sharedPreference()->setDeterCheck(value);
}

void setConfirmCheckToPreference(int value) {
    NSAutoreleasePool pool;
    CTarnPreference::sharedPreference()->setConfirmCheck(value);
}

bool getDeterCheckFromPreference() {
    NSAutoreleasePool pool;
    // Goes through flagValue, so the caller gets a yes or no and not the stored text.
    return CTarnPreference::sharedPreference()->checkDeterCheck();
}

bool getConfirmCheckFromPreference() {
    NSAutoreleasePool pool;
    return CTarnPreference::sharedPreference()->checkConfirmCheck();
}

void savePreference() {
    NSAutoreleasePool pool;
    // Has to follow the setters above for their values to last beyond this run.
    CTarnPreference::sharedPreference()->save();
}

void quitApp() {
    // This pool is gone before the timer fires; the run loop keeps the timer until then. A timer
    // is scheduled on the calling thread's run loop, so the call belongs on the main thread.
    NSAutoreleasePool pool;
    // The application ends because it cannot work: whoever started it learns so from the exit status.
    NSApp->setExitStatus(kCannotWorkExitStatus);
    // The caller (the core acknowledging an alert) goes on once this returns, and termination deletes the core:
    // the application ends on the next turn of the main run loop instead.
    NSTimer::scheduledTimerWithTimeInterval(0, [](NSTimer*) { NSApp->terminate(nullptr); }, false);
}

void activateApp() {
    NSAutoreleasePool pool;
    // True brings the application forward even while another one is active.
    NSApp->activateIgnoringOtherApps(true);
}
