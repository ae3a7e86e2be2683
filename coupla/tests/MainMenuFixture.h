// The main menu over the recording fakes: the switches set as a test gives them before the bus container reads
// them, file dialogs answered through the answerer, warning windows read and closed at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Answerer.h"
#include "DevicesMenuFixture.h"
#include "MainMenu.h"

namespace tarn_test {

class MainMenuFixture : public DevicesMenuFixture {
protected:
    MainMenuFixture() {
        platform::answerer::reset();
        service.properties.values["FileOperationsEnabled"] = "1";
    }
    ~MainMenuFixture() override {
        mainMenu.reset();
        platform::answerer::reset();
    }

    MainMenu& build() {
        container();
        mainMenu = std::make_unique<MainMenu>(&container(), &service);
        return *mainMenu;
    }

    // A menu as text: one line per entry, "-" for a separator, the shortcut after a tab, "[x]" when checked,
    // "(off)" when disabled.
    static std::vector<std::string> entriesOf(const QMenu* menu) {
        std::vector<std::string> lines;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                lines.emplace_back("-");
                continue;
            }
            std::string line = action->text().toStdString();
            if (!action->shortcut().isEmpty()) line += "\t" + action->shortcut().toString().toStdString();
            if (action->isChecked()) line += " [x]";
            if (!action->isEnabled()) line += " (off)";
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> menuTitles() const {
        std::vector<std::string> titles;
        for (const QAction* action : mainMenu->menuBar()->actions()) titles.push_back(action->text().toStdString());
        return titles;
    }

    std::unique_ptr<MainMenu> mainMenu;
};

}  // namespace tarn_test
