#include "HB7PlugIds.h"

#include <QString>
#include <QUuid>

namespace hb7 {

namespace {

template <class Insert>
void insertAll(std::span<const PlugIdRow> rows, Insert insert) {
    for (const PlugIdRow& row : rows) insert(row.key, QUuid::fromString(QLatin1String(row.uuid)));
}

}  // namespace

void FillPlugHALIDMaps(PlugHALIDMaps& maps, const PlugIdTables& tables) {
    insertAll(tables.inputAudio, [&](UInt32 k, const QUuid& id) { maps.insertIntoInAudioMap(k, id); });
    insertAll(tables.inputMIDI, [&](UInt32 k, const QUuid& id) { maps.insertIntoInMIDIMap(k, id); });
    insertAll(tables.outputAudio, [&](UInt32 k, const QUuid& id) { maps.insertIntoOutAudioMap(k, id); });
    insertAll(tables.outputMIDI, [&](UInt32 k, const QUuid& id) { maps.insertIntoOutMIDIMap(k, id); });
}

std::string LookupPlugHALID(const PlugHALIDMaps& maps, CHB7CustomTransporter::PLUG_HALID_LOOKUP_TYPE type,
                            UInt32 key) {
    QUuid id = QUuid::createUuid();
    switch (type) {
    case CHB7CustomTransporter::kInputAudio: id = maps.findFromInAudioMap(key); break;
    case CHB7CustomTransporter::kInputMIDI: id = maps.findFromInMIDIMap(key); break;
    case CHB7CustomTransporter::kOutputAudio: id = maps.findFromOutAudioMap(key); break;
    case CHB7CustomTransporter::kOutputMIDI: id = maps.findFromOutMIDIMap(key); break;
    }
    return id.toString().toStdString();
}

}  // namespace hb7
