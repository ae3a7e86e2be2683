// The confirmation dialog of Factory Set: a message with Yes and No, fixed at 400 by 150.
#pragma once

#include <QDialog>

#include "ui_WarningDialog.h"

class WarningDialog : public QDialog, public Ui::WarningDialog {
    Q_OBJECT

public:
    WarningDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = Qt::WindowFlags());
    void setText(const QString& text);
};
