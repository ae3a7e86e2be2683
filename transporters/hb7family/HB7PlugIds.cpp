/*
 * Parses the tables' UUID texts into four maps, one per plug kind, and answers lookups by kind and
 * key from them. The maps must be filled before the first lookup, or keys find no identifier.
 */
#include "HB7PlugIds.h"

#include <QString>
#include <QUuid>

namespace hb7 {

namespace {

template <class Insert>
void insertAll(std::span<const PlugIdRow> rows, Insert insert) {
    // Text that QUuid cannot parse becomes the null identifier, which a lookup cannot tell from a
    // key without an entry.
    for (const PlugIdRow& row : rows) insert(row.key, QUuid::fromString(QLatin1String(row.uuid)));
}

}  // namespace

void FillPlugHALIDMaps(PlugHALIDMaps& maps, const PlugIdTables& tables) {
    insertAll(tables.inputAudio, [&](UInt32 k, const QUuid& id) { maps.insertIntoInAudioMap(k, id); });
    insertAll(tables.inputMIDI, [&](UInt32 k, const QUuid& id) { maps.insertIntoInMIDIMap(k, id); });
    insertAll(tables.outputAudio, [&](UInt32 k, const QUuid& id) { maps.insertIntoOutAudioMap(k, id); });
    insertAll(tables.outputMIDI, [&](UInt32 k, const QUuid& id) { maps.insertIntoOutMIDIMap(k, id); });
}

QUuid FindPlugHALID(const PlugHALIDMaps& maps, CHB7CustomTransporter::PLUG_HALID_LOOKUP_TYPE type, UInt32 key) {
    switch (type) {
    case CHB7CustomTransporter::kInputAudio: return maps.findFromInAudioMap(key);
    case CHB7CustomTransporter::kInputMIDI: return maps.findFromInMIDIMap(key);
    case CHB7CustomTransporter::kOutputAudio: return maps.findFromOutAudioMap(key);
    case CHB7CustomTransporter::kOutputMIDI: return maps.findFromOutMIDIMap(key);
    }
    // Two calls with the same key give different identifiers here, so this result cannot serve as
    // a stable plug identity.
    return QUuid::createUuid();
}

std::string LookupPlugHALID(const PlugHALIDMaps& maps, CHB7CustomTransporter::PLUG_HALID_LOOKUP_TYPE type,
                            UInt32 key) {
    return FindPlugHALID(maps, type, key).toString().toStdString();
}

}  // namespace hb7
