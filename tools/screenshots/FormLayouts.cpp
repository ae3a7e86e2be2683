/*
 * Reads Qt Designer forms with a streaming XML reader and matches live windows against them.
 * ReadForm goes to the first top-level widget and lets readWidget collect its size and the names
 * nested in it. They share one reader, so each helper must leave it at the end of the element it
 * was given. ProgramForms runs ReadForm over the build's list once and keeps the result in the
 * shape FindForm takes.
 */
#include "FormLayouts.h"

#include <QFile>
#include <QTextStream>
#include <QWidget>
#include <QXmlStreamReader>

namespace tarn_shots {

namespace {

// Reads <rect>...<width>w</width><height>h</height>...</rect> of a geometry property.
QSize readRectSize(QXmlStreamReader& xml) {
    // Starts as -1 by -1, so a rect that lacks its width or height stays invalid and ReadForm
    // refuses the form.
    QSize size;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("width")) {
            size.setWidth(xml.readElementText().toInt());
        } else if (xml.name() == QLatin1String("height")) {
            size.setHeight(xml.readElementText().toInt());
        } else {
            xml.skipCurrentElement();
        }
    }
    return size;
}

// Inside a <widget>: its geometry (the top level's only) and the names of the widgets it holds, at any depth.
void readWidget(QXmlStreamReader& xml, Form& form, bool topLevel) {
    while (xml.readNextStartElement()) {
        const bool geometry = xml.name() == QLatin1String("property") &&
                              xml.attributes().value(QLatin1String("name")) == QLatin1String("geometry");
        if (geometry && topLevel) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("rect")) {
                    form.size = readRectSize(xml);
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else if (xml.name() == QLatin1String("widget")) {
            form.widgets << xml.attributes().value(QLatin1String("name")).toString();
            readWidget(xml, form, false);
        } else if (xml.name() == QLatin1String("layout") || xml.name() == QLatin1String("item")) {
            // Layouts and items only wrap widgets of the same form, so the walk goes on through
            // them; a geometry found below them is not the window's and is skipped.
            readWidget(xml, form, false);
        } else {
            xml.skipCurrentElement();
        }
    }
}

}  // namespace

std::optional<Form> ReadForm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ui")) return std::nullopt;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("widget")) {
            xml.skipCurrentElement();
            continue;
        }
        Form form{path, xml.attributes().value(QLatin1String("name")).toString(), QSize(), {}};
        readWidget(xml, form, true);
        // A broken document ends the loops in readWidget just as a closing tag does, so hasError()
        // is what tells a half-read form from a whole one.
        if (xml.hasError() || form.name.isEmpty() || !form.size.isValid()) return std::nullopt;
        form.widgets.removeAll(QString());
        return form;
    }
    return std::nullopt;
}

std::optional<Form> FindForm(const QWidget& window, const std::vector<Form>& forms) {
    const Form* found = nullptr;
    for (const Form& form : forms) {
        if (form.name != window.objectName()) continue;
        bool holdsAll = true;
        // findChild looks at any depth, so a widget still counts after it was moved into another
        // layout of the window.
        for (const QString& name : form.widgets)
            holdsAll = holdsAll && window.findChild<QWidget*>(name) != nullptr;
        // Only a larger count replaces the match: of two matching forms naming 3 and 5 widgets the
        // second is taken, and on a tie the earlier one stays.
        if (holdsAll && (found == nullptr || form.widgets.size() > found->widgets.size())) found = &form;
    }
    if (found == nullptr) return std::nullopt;
    return *found;
}

const std::vector<Form>& ProgramForms() {
    static const std::vector<Form> forms = [] {
        std::vector<Form> read;
        // The build lists the tree's forms, one path a line.
        QFile list(QStringLiteral(TARN_SHOT_FORMS_LIST));
        // Without the list there are no forms, and FindForm then matches no window.
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return read;
        QTextStream in(&list);
        for (QString path = in.readLine(); !path.isNull(); path = in.readLine()) {
            if (auto form = ReadForm(path)) read.push_back(*std::move(form));
        }
        return read;
    }();
    return forms;
}

}  // namespace tarn_shots
