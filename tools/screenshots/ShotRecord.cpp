/*
 * Turns a shot record into one tab-separated line and back; both directions depend on the same
 * order of eight fields.
 */
#include "ShotRecord.h"

#include <array>

#include <QStringList>

namespace tarn_shots {

namespace {

constexpr QChar kSeparator = QLatin1Char('\t');
// The file, six numbers, the layout.
constexpr qsizetype kFields = 8;

}  // namespace

QString ToLine(const ShotRecord& record) {
    QStringList fields{record.file};
    for (const int number : {record.window.width(), record.window.height(), record.content.left(),
                             record.content.top(), record.content.width(), record.content.height()})
        fields << QString::number(number);
    // A tab in the description would split the record.
    fields << QString(record.layout).replace(kSeparator, QLatin1Char(' '));
    return fields.join(kSeparator);
}

std::optional<ShotRecord> FromLine(const QString& line) {
    const QStringList fields = line.split(kSeparator);
    // split keeps empty parts, so an empty layout still counts as the eighth field, while an empty
    // file name is refused.
    if (fields.size() != kFields || fields[0].isEmpty()) return std::nullopt;
    std::array<int, kFields - 2> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        bool ok = false;
        // Field 0 is the file, so number i stands in field i + 1: 102, 74, 1, 23, 100, 50 give a
        // window of 102 x 74 with content of 100 x 50 at (1, 23).
        numbers[i] = fields[static_cast<qsizetype>(i) + 1].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return ShotRecord{fields[0], QSize(numbers[0], numbers[1]), QRect(numbers[2], numbers[3], numbers[4], numbers[5]),
                      fields[kFields - 1]};
}

}  // namespace tarn_shots
