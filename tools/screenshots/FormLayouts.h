// The programs' forms (Qt Designer .ui files, compiled in or loaded at run time): which form a window was made
// from, and the size the form lays it out at.
#pragma once

#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace tarn_shots {

struct Form {
    QString path;
    // The top-level widget's name and its designed size.
    QString name;
    QSize size;
    // The names of the widgets inside it.
    QStringList widgets;
};

// The form in path; nothing when it cannot be read or lays out no top-level widget with a size.
std::optional<Form> ReadForm(const QString& path);

// The form the window was made from: its top-level widget is named as the window and the window holds every widget
// it names (the form naming the most of them, when several match). Nothing when no form matches.
std::optional<Form> FindForm(const QWidget& window, const std::vector<Form>& forms);

// The forms of the programs, as the build found them in the tree.
const std::vector<Form>& ProgramForms();

}  // namespace tarn_shots
