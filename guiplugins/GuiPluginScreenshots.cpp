// Renders the property dialogs and the Factory Set confirmation to PNG files in the folder given as the only
// argument, with the lists filled as for a device of 8 analog channels each way.
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "CorePropertiesDialogImplementation.h"
#include "QD4PropertiesPlugin.h"
#include "RJ6PropertiesPlugin.h"
#include "VTR08ControlPanel.h"
#include "WV9PropertiesPlugin.h"
#include "WarningDialog.h"
#include "WindowShots.h"
#include "ZK16PropertiesPlugin.h"

namespace {

// Form must offer the combo boxes inputChannels and outputChannels and the line edit deviceName.
// The form lives only for this call, so nothing carries over to the next picture; the result says
// whether the file was saved.
template <class Form>
bool render(const QDir& out, const char* file, const char* name, unsigned maximum, unsigned step) {
    Form form;
    std::vector<unsigned> configurations;
    CorePropertiesDialogImplementation::generateChannelConfigurationsComboBox(maximum, configurations,
                                                                             form.inputChannels, 0, step);
    CorePropertiesDialogImplementation::generateChannelConfigurationsComboBox(maximum, configurations,
                                                                             form.outputChannels, 0, step);
    form.deviceName->setText(name);
    // Showing the form makes Qt apply its layout and size, so this comes after the lists and the
    // name are filled in and before the picture is taken.
    form.show();
    return tarn_shots::SaveWidget(out, file, &form);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the first widget is built. It also takes Qt's own options out of argc
    // and argv, so the check below counts what is left: "-platform offscreen out" still ends with
    // argc at 2 and the folder in argv[1].
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: guiplugins_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool written = true;
    // &= does not short-circuit, so a picture that fails to save does not keep the later ones from
    // being rendered; the failure only shows in the exit code.
    written &= render<qd4::PropertiesDialog>(out, "QD4PropertiesDialog.png", "QD4", 8, 2);
    written &= render<wv9::PropertiesDialog>(out, "WV9PropertiesDialog.png", "TarnWV9", 8, 2);
    {
        // Done by hand because the RJ6 lists are filled through its own implementation class, with
        // true as the last argument where render passes a step. The block destroys the form before
        // the next dialog is built.
        rj6::PropertiesDialog form;
        std::vector<unsigned> configurations;
        rj6::PropertiesDialogImplementation::generateChannelConfigurationsComboBox(8, configurations,
                                                                                  form.inputChannels, 0, true);
        rj6::PropertiesDialogImplementation::generateChannelConfigurationsComboBox(8, configurations,
                                                                                  form.outputChannels, 0, true);
        form.deviceName->setText("RJ6");
        form.show();
        written &= tarn_shots::SaveWidget(out, "RJ6PropertiesDialog.png", &form);
    }
    written &= render<zk16::PropertiesDialog>(out, "ZK16PropertiesDialog.png", "ZK16-Tarn", 16, 8);
    written &= render<vtr08::ControlPanel>(out, "VTR08ControlPanel.png", "VTR-08", 8, 2);

    WarningDialog confirmation;
    confirmation.setWindowTitle("Factory Set warning");
    confirmation.setText(
        "Factory Set requires Coupla to quit.\nThe last configuration is deleted with it:\nthe next start restores no "
        "connections.\nContinue?");
    // show() returns at once where exec() would wait for an answer, so the run needs nobody to
    // press a button.
    confirmation.show();
    written &= tarn_shots::SaveWidget(out, "FactorySetWarning.png", &confirmation);
    // 1 means at least one picture was not saved, as distinct from 2 for a missing folder
    // argument.
    return written ? 0 : 1;
}
