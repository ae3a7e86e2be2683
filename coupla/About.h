// The About box: the application's logo, name and version, and its legal notice.
#pragma once

#include <QDialog>

#include "ui_About.h"

class About : public QDialog, public Ui::About {
    Q_OBJECT

public:
    explicit About(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = {});
    ~About() override = default;

public slots:
    virtual void languageChange();
};
