/*
 * Reads the optional patch object of a JSON scenario file into plain values. readPatchSection
 * opens and parses the file, and SectionReader descends from the section to its connections, their
 * ends and the GUIDs, lengthening a path on the way that tells a message where it is. The first
 * fault throws, so a caller gets a complete section or none. Only the form is checked here, not
 * whether the studio has the devices and plugs named.
 */
#include "PatchSection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <stdexcept>

#include "ITarnPlug.h"

namespace demo {

namespace {

// The rates of IEC 61883-6 that a studio runs at.
constexpr UInt32 kRates[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};

class SectionReader {
public:
    explicit SectionReader(std::string file) : m_file(std::move(file)) {}

    // Never returns, so the code after a failed check can rely on what was checked.
    [[noreturn]] void fault(const std::string& where, const std::string& what) const {
        throw std::runtime_error(m_file + ": " + where + ": " + what);
    }

    // Without this a misspelt optional key would pass as an absent one: "rates" for "rate" would
    // quietly leave the rate at 0.
    void refuseUnknownKeys(const QJsonObject& object, const std::set<QString>& known, const std::string& where) const {
        for (const QString& key : object.keys()) {
            if (!known.count(key)) fault(where, "unknown key \"" + key.toStdString() + "\"");
        }
    }

    QJsonObject objectAt(const QJsonValue& value, const std::string& where) const {
        if (!value.isObject()) fault(where, "expected an object");
        return value.toObject();
    }

    UInt64 guidAt(const QJsonValue& value, const std::string& where) const {
        // Written as the nodes' GUIDs are: 1 to 16 hexadecimal digits, with or without "0x".
        bool ok = false;
        // A value that is not a string gives empty text here, which then fails to parse.
        QString text = value.toString();
        if (text.startsWith("0x") || text.startsWith("0X")) text = text.mid(2);
        // The prefix is already gone, so "0x" and sixteen digits still fit. Longer text is not
        // parsed at all and leaves ok false.
        const UInt64 guid = text.size() <= 16 ? text.toULongLong(&ok, 16) : 0;
        // Zero is refused because a clockMaster of 0 in PatchSection means that none was given.
        if (!value.isString() || !ok || guid == 0)
            fault(where, "expected a device's GUID as hexadecimal text, such as \"0x4C7E150000000001\"");
        return guid;
    }

    PatchEnd endAt(const QJsonValue& value, const std::string& where) const {
        const QJsonObject o = objectAt(value, where);
        refuseUnknownKeys(o, {"device", "plug", "computer"}, where);
        PatchEnd end;
        // The computer key alone decides which of the two forms an end has; mixing them is refused
        // rather than letting one win.
        if (o.contains("computer")) {
            if (o.contains("device") || o.contains("plug")) fault(where, "an end is a device's plug or the computer");
            const QJsonValue name = o.value("computer");
            if (!name.isString() || name.toString().isEmpty()) {
                fault(where + ".computer", "expected the name of the computer's stream");
            }
            end.computer = true;
            end.name = name.toString().toStdString();
            return end;
        }
        end.guid = guidAt(o.value("device"), where + ".device");
        const QJsonValue plug = o.value("plug");
        const double number = plug.toDouble(0);
        // Whole numbers from 1 to 1024 pass; 0, 2.5 and 1025 do not. A missing or non-numeric
        // value has become 0 or fails isDouble, and the cast below is exact for what remains.
        if (!plug.isDouble() || number < 1 || number > 1024 || std::floor(number) != number) {
            fault(where + ".plug", "expected the plug's number, from 1, among the device's plugs of that kind");
        }
        end.plug = static_cast<unsigned>(number);
        return end;
    }

    PatchConnection connectionAt(const QJsonValue& value, const std::string& where) const {
        const QJsonObject o = objectAt(value, where);
        refuseUnknownKeys(o, {"kind", "from", "to"}, where);
        PatchConnection connection;
        // Keeps the file and path with the connection, so that a message after the reading can
        // still name the entry.
        connection.where = m_file + ": " + where;
        // A missing kind reads as empty text and ends in the fault below.
        const QString kind = o.value("kind").toString();
        if (kind == "audio") {
            connection.plugType = VelmorTarn::kPlugTypeAudio;
        } else if (kind == "midi") {
            connection.plugType = VelmorTarn::kPlugTypeMIDI;
        } else {
            fault(where + ".kind", "expected \"audio\" or \"midi\" (word clock follows clockMaster)");
        }
        connection.from = endAt(o.value("from"), where + ".from");
        connection.to = endAt(o.value("to"), where + ".to");
        if (connection.from.computer && connection.to.computer) fault(where, "the computer cannot feed itself");
        return connection;
    }

    PatchSection sectionAt(const QJsonValue& value) const {
        const std::string where = "patch";
        const QJsonObject o = objectAt(value, where);
        refuseUnknownKeys(o, {"rate", "clockMaster", "connections"}, where);
        PatchSection section;
        // Set even for an empty patch object, which tells it apart from a file without a patch.
        section.given = true;
        section.source = m_file;
        if (o.contains("rate")) {
            const double rate = o.value("rate").toDouble(0);
            // The comparison is exact: 44100 and 44100.0 match, 44100.5 does not. A rate written
            // as text has become 0 and matches nothing.
            const auto known = std::find_if(std::begin(kRates), std::end(kRates),
                                            [rate](UInt32 r) { return static_cast<double>(r) == rate; });
            if (!o.value("rate").isDouble() || known == std::end(kRates)) {
                fault(where + ".rate", "expected a sample rate in Hz: 32000, 44100, 48000, 88200, 96000, 176400 "
                                       "or 192000");
            }
            // Reached only with a match, since the fault above throws when the search came to the
            // end.
            section.rate = *known;
        }
        if (o.contains("clockMaster")) section.clockMaster = guidAt(o.value("clockMaster"), where + ".clockMaster");
        if (o.contains("connections")) {
            const QJsonValue list = o.value("connections");
            if (!list.isArray()) fault(where + ".connections", "expected an array of connections");
            const QJsonArray array = list.toArray();
            // Paths count from 0, so the second connection is reported as patch.connections[1].
            for (qsizetype i = 0; i < array.size(); ++i) {
                section.connections.push_back(
                    connectionAt(array[i], where + ".connections[" + std::to_string(i) + "]"));
            }
        }
        return section;
    }

private:
    std::string m_file;
};

}  // namespace

PatchSection readPatchSection(const std::string& scenarioFile) {
    QFile file(QString::fromStdString(scenarioFile));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(scenarioFile + ": cannot be read: " + file.errorString().toStdString());
    }
    // The simulator has read the file already; only the patch section is new here.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (!root.contains("patch")) return {};
    return SectionReader(scenarioFile).sectionAt(root.value("patch"));
}

}  // namespace demo
