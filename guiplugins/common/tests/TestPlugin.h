// A small property dialog over the common core, as the test bundle and the tests build it: the shape every
// model's dialog has (a form with a closing signal, an implementation embedding the core and the word-clock
// list), without a model's extras.
#pragma once

#include <QDialog>

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "ui_TestPropertiesDialog.h"

namespace testgui {

class PropertiesDialog : public QDialog, public Ui::TestPropertiesDialog {
    Q_OBJECT

public:
    PropertiesDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

class PropertiesDialogImplementation : public QObject {
    Q_OBJECT

public:
    PropertiesDialogImplementation(PropertiesDialog* form, VelmorTarn::ITarnDevice* device,
                                   VelmorTarn::IApplicationProperties* properties);
    CorePropertiesDialogImplementation& core() { return m_core; }

    void setwordClockTransitionSpeed();

public slots:
    void wordClockTransitionSpeedSelected(int index);

private:
    PropertiesDialog* m_form;
    VelmorTarn::ITarnDevice* m_device;
    CorePropertiesDialogImplementation m_core;
};

struct Traces {
    static constexpr const char* factoryCalled = "MyFactory Function (CHALGUIPlugin (test)) called";
    static constexpr const char* objectCreated = "MyFactory Function (CHALGUIPlugin (test)) Interface found - object created";
    static constexpr const char* noMatch = "MyFactory Function (TestTransporter No match found";
};

using Plugin = guiplugins::CHALGUIPlugin<PropertiesDialog, PropertiesDialogImplementation, Traces>;

}  // namespace testgui
