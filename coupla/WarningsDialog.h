// The form of a warning window: the warning icon, one message and "Close".
#pragma once

#include <QDialog>

#include "ui_WarningsDialog.h"

class WarningsDialog : public QDialog, public Ui::WarningsDialog {
    Q_OBJECT

public:
    explicit WarningsDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = {});
    ~WarningsDialog() override = default;

public slots:
    virtual void languageChange();
};
