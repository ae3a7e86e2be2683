// The menu application on the built-in studio with its File menu (file operations on), the answerer recording: for
// the tests that load and save through the File menu as a person does, the file dialog answered with a path.
#pragma once

#include <string>

#include "Answerer.h"
#include "CouplaProperties.h"
#include "JoiningFixture.h"

namespace tarn_test {

class FileMenuOnStudio : public JoiningFixture {
protected:
    // The File menu's entries, in its order.
    static constexpr int kLoadConfiguration = 0;
    static constexpr int kSaveConfiguration = 1;

    FileMenuOnStudio() {
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = true;
        startStudio(fwsim::SimNetwork::defaultStudio());
        buildMainMenu();
    }
    ~FileMenuOnStudio() override {
        endApplication();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
    }
    // File > <entry>, the file dialog answered with path.
    void chooseFile(int entry, const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(entry)->trigger();
    }
};

}  // namespace tarn_test
