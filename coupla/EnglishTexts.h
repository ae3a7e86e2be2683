// The menu application's texts as a reader of English gets them. The texts that pass through tr() are the system's
// own and stay as they are, save those that would read as faults; this translator gives those their natural form
// ("About." is "About TarnCoupla"). The program installs it before it builds its menus.
#pragma once

#include <QTranslator>

class EnglishTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
