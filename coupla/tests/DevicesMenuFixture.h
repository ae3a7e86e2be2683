// The Devices menu attached to a bus container over the recording fakes, in a menu bar of its own; devices made
// connectable with one audio output; the warning windows a test opened are read and closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "BidiIsolation.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "ContainerFixture.h"
#include "ShownWarnings.h"

namespace tarn_test {

struct Warning {
    std::string caption;
    std::string message;
    bool operator==(const Warning&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Warning& warning) {
    return out << warning.caption << ": " << warning.message;
}

class DevicesMenuFixture : public ContainerFixture {
protected:
    DevicesMenuFixture() {
        CouplaProperties::c_bConfigurationChangesEnabled = true;
        makeConnectable(*deviceA);
    }
    ~DevicesMenuFixture() override {
        menu.reset();
        closeWarnings();
    }

    static void makeConnectable(FakeDevice& device) {
        device.addPlug(false, VelmorTarn::kPlugTypeAudio, "out1");
        device.addPlug(true, VelmorTarn::kPlugTypeWordClock, "clock-in");
        device.halProperties = {{"audioOutputChanMask", "A"}, {"selOutputChanMask", "A"},
                                {"outputConnectionOrder", "A"}, {"audioInputChanMask", ""},
                                {"selInputChanMask", ""},       {"inputConnectionOrder", "A"},
                                {"IsWordClockMaster", "Off"}};
    }

    // The fake devices' model (HAL ids 4c7e15, 1) gets a property dialog: a bundle of its name in the folder of
    // the property dialogs, which is what the Devices menu looks for before it offers "Properties".
    void stagePropertyDialogOfTheFakeModel() const {
        makeFolder("/Library/Application Support/Tarn/GUI/GUI-4c7e15-000001.bundle");
    }

    ConnectionMenu& attach() {
        menu = std::make_unique<ConnectionMenu>();
        menu->setMenuBar(&bar, nullptr);
        menu->setCTarnBusContainer(&container(), &service);
        return *menu;
    }
    ConnectionMenuDeviceListItem& item(UInt64 guid) { return *menu->items().at(guid); }

    // The Devices menu as text as a person reads it (the isolation of names shows nothing): one line per entry, "-" for
    // the separator, "[x]" checked, "(off)" disabled.
    // An entry's text as Qt draws it (QAction): up to a tab, which starts the shortcut column, with "&&" drawn as
    // "&" and any other "&" drawn as nothing (it marks the next letter as the mnemonic).
    static std::string drawn(const QString& text) {
        const QString beforeTab = text.left(text.indexOf(u'\t'));
        QString shown;
        for (qsizetype i = 0; i < beforeTab.size(); ++i) {
            if (beforeTab[i] == u'&' && i + 1 < beforeTab.size()) ++i;
            shown += beforeTab[i];
        }
        return platform::WithoutIsolation(shown.toStdString());
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> lines;
        for (const QAction* action : menu->devicesMenu()->actions()) {
            if (action->isSeparator()) {
                lines.emplace_back("-");
                continue;
            }
            std::string line = drawn(action->text());
            if (action->isChecked()) line += " [x]";
            if (!action->isEnabled()) line += " (off)";
            lines.push_back(line);
        }
        return lines;
    }

    static std::vector<WarningsDialog*> warningWindows() { return shownWarningWindows(); }
    static std::vector<Warning> warnings() {
        std::vector<Warning> found;
        for (WarningsDialog* window : warningWindows())
            found.push_back({platform::WithoutIsolation(window->windowTitle().toStdString()),
                             platform::WithoutIsolation(window->messageLabel->text().toStdString())});
        return found;
    }
    static void closeWarnings() { closeShownWarnings(); }

    QMenuBar bar;
    std::unique_ptr<ConnectionMenu> menu;
};

}  // namespace tarn_test
