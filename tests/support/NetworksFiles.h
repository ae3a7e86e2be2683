// The files of the network a program finds in HOME/Tarn as it starts: the hand-off file another program left
// ("cmsave.tnc") and the enabler's last-configuration pair ("mainsave.tnc", "backupsave.tnc"), each written with a
// text of its own, so that a test tells which of them a program changed and how.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FileText.h"

namespace tarn_test {

class NetworksFiles {
public:
    explicit NetworksFiles(const std::string& home) : m_folder(home + "/Tarn") {}

    // Writes each file with its own text; the texts written, by file name.
    std::map<std::string, std::string> write() const {
        std::filesystem::create_directories(m_folder);
        std::map<std::string, std::string> written;
        for (const char* name : kNames) {
            const std::string text = std::string("<left by another program in ") + name + "/>\n";
            std::ofstream(m_folder + "/" + name, std::ios::binary | std::ios::trunc) << text;
            written[name] = text;
        }
        return written;
    }
    // Each file's text now, by file name ("(missing)" for a file that is gone).
    std::map<std::string, std::string> read() const {
        std::map<std::string, std::string> texts;
        for (const char* name : kNames) texts[name] = fileText(m_folder + "/" + name);
        return texts;
    }

private:
    static constexpr const char* kNames[] = {"cmsave.tnc", "mainsave.tnc", "backupsave.tnc"};
    std::string m_folder;
};

}  // namespace tarn_test
