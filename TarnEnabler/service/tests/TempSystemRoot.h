// A temporary system root and HOME for one test: Mac paths resolve under <tmp>/root, HOME is <tmp>/home.
// Both are put back when the object goes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "HostPath.h"

class TempSystemRoot {
public:
    TempSystemRoot() : m_previousRoot(platform::SystemRoot()) {
        if (const char* home = std::getenv("HOME")) m_previousHome = home;
        QDir(m_dir.path()).mkpath("root");
        QDir(m_dir.path()).mkpath("home");
        platform::SetSystemRoot(root());
        setenv("HOME", home().c_str(), 1);
    }
    ~TempSystemRoot() {
        platform::SetSystemRoot(m_previousRoot);
        if (m_previousHome) {
            setenv("HOME", m_previousHome->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }
    TempSystemRoot(const TempSystemRoot&) = delete;
    TempSystemRoot& operator=(const TempSystemRoot&) = delete;

    std::string root() const { return m_dir.path().toStdString() + "/root"; }
    std::string home() const { return m_dir.path().toStdString() + "/home"; }

    static constexpr const char* kPropertiesFolder = "/Library/Application Support/Tarn/AppConfig";
    static constexpr const char* kPropertiesFile =
        "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";

    void makePropertiesFolder() const { QDir().mkpath(QString::fromStdString(platform::HostPath(kPropertiesFolder))); }

    // Writes the properties file byte for byte, making its folder first.
    void writeProperties(const std::string& bytes) const {
        makePropertiesFolder();
        std::ofstream(platform::HostPath(kPropertiesFile), std::ios::binary) << bytes;
    }

    // A properties file that keeps the test's console output.
    void writeConsoleOnProperties() const {
        writeProperties("<ApplicationProperties><EnableConsoleDebugOutput>1</EnableConsoleDebugOutput>"
                        "</ApplicationProperties>");
    }

private:
    QTemporaryDir m_dir;
    std::string m_previousRoot;
    std::optional<std::string> m_previousHome;
};
