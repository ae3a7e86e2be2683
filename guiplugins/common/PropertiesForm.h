// What every property dialog's form shares: the Qt 3 constructor arguments, a fixed size, the closing signal
// sent before the window closes, and observers that call their owner's applicationPropertiesChange().
#pragma once

#include <QDialog>
#include <QPushButton>

#include "Subject.h"

class QCloseEvent;

namespace guiplugins {

class PropertiesForm : public QDialog {
    Q_OBJECT

public:
    // name: the object name, defaultName without one.
    PropertiesForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags, const char* defaultName);

protected:
    // After setupUi: the larger of the form's fixed size and its minimum size hint.
    void fitToFixedSize();
    void closeEvent(QCloseEvent* event) override;

signals:
    void closing();
};

// A dialog's form built from its generated form: fitted to its fixed size, "Close" closing it; named defaultName
// unless the caller gives a name.
template <class GeneratedForm>
class GeneratedPropertiesForm : public PropertiesForm, public GeneratedForm {
public:
    GeneratedPropertiesForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                            const char* defaultName)
        : PropertiesForm(parent, name, modal, flags, defaultName) {
        this->setupUi(this);
        fitToFixedSize();
        connect(this->closeButton, &QPushButton::clicked, this, &QDialog::close);
    }
    void languageChange() { this->retranslateUi(this); }
};

// An observer of the device's state or of the application properties that refreshes its owner.
template <class Owner>
class RefreshObserver : public VelmorTarn::Observer {
public:
    RefreshObserver(Owner* owner, VelmorTarn::Subject* subject, bool atEnd) : Observer(subject, atEnd), m_owner(owner) {}
    void event() override { m_owner->applicationPropertiesChange(); }

private:
    Owner* m_owner;
};

}  // namespace guiplugins
