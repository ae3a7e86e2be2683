// What the connection manager keeps between runs, in the application's user defaults, all as strings. One shared
// instance holds a copy of each value; changes stay in memory until save. The main thread and the loading worker
// both use it, so every operation takes the instance's lock.
#pragma once

#include <mutex>
#include <string>

extern const char* const GEN_PRESET_NAME;    // "PresetName": path of the configuration file loaded last
extern const char* const GEN_SAMPLING_RATE;  // "SamplingRate": sample rate of the last successful load
extern const char* const GEN_RESTORE_GUID;   // "RestoreGUID": GUID text of the device that load was chosen for
extern const char* const GEN_AUTO_START;     // "AutoStart": connect automatically at start
extern const char* const GEN_DETER_CHECK;    // "DeterCheck": do not show the notice window again
extern const char* const GEN_CONFIRM_CHECK;  // "ConfirmCheck": do not ask the automatic-start question again
extern const char* const GEN_VERSION;        // "Version": the application's "CFBundleVersion", written by save

class CTarnPreference {
public:
    // Made on first use: registers the defaults and reads the six values.
    static CTarnPreference* sharedPreference();
    // Tests: forgets the shared instance, so the next use reads the user defaults again.
    static void resetSharedPreference();

    // Writes "Version" and the six values to the user defaults and synchronises them.
    void save();

    std::string presetName();
    std::string samplingRate();
    std::string restoreGUID();
    std::string autoStart();
    std::string deterCheck();
    std::string confirmCheck();

    void setPresetName(const std::string& name);
    void setRestoreGUID(const std::string& guid);
    // One of the rates the network runs at, else "48000".
    void setSamplingRate(unsigned long rate);
    // "YES" for 1, "NO" for anything else.
    void setAutoStart(int value);
    void setDeterCheck(int value);
    void setConfirmCheck(int value);

    // "YES" reads true, "NO" false, and any other text true.
    bool checkAutoStart();
    bool checkDeterCheck();
    bool checkConfirmCheck();

    CTarnPreference(const CTarnPreference&) = delete;
    CTarnPreference& operator=(const CTarnPreference&) = delete;

private:
    CTarnPreference();
    std::string read(std::string CTarnPreference::*field);
    void write(std::string CTarnPreference::*field, std::string value);

    std::mutex m_mutex;
    std::string m_presetName;
    std::string m_samplingRate;
    std::string m_restoreGUID;
    std::string m_autoStart;
    std::string m_deterCheck;
    std::string m_confirmCheck;
};

// The core's way to the preferences, callable from the main thread and from the loading worker.
void setSampleRateToPreference(unsigned long rate);
// The stored rate read as a decimal number (0 when the text holds none).
unsigned long getSampleRateFromPreference();
// The configuration path is kept under "PresetName".
void setConfigPathToPreference(const std::string& path);
std::string getConfigPathFromPreference();
void setRestoreGUIDToPreference(const std::string& guid);
std::string getRestoreGUIDFromPreference();
void setAutoStartToPreference(int value);
void setDeterCheckToPreference(int value);
void setConfirmCheckToPreference(int value);
bool getDeterCheckFromPreference();
bool getConfirmCheckFromPreference();
void savePreference();
// The exit status of the application when it ends because it cannot work with the network.
constexpr int kCannotWorkExitStatus = 1;
// Terminates the application because it cannot work (the exit status above), on the next turn of the run loop.
void quitApp();
// Brings the application to the front, ignoring other applications.
void activateApp();
