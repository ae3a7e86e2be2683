// The Preferences form: the network's sample rate and its word-clock source, and "Done".
#pragma once

#include <QDialog>

#include "ui_Preferences.h"

class Preferences : public QDialog, public Ui::Preferences {
    Q_OBJECT

public:
    explicit Preferences(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});
    ~Preferences() override = default;

public slots:
    // The texts again; the clock list goes back to "Internal (Mac)" alone.
    virtual void languageChange();
};
