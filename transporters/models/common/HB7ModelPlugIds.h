// The fixed plug identifiers of an HB7 model: one table of (key, identifier text) rows per plug kind, loaded into
// the transporter's identifier maps, and the lookup the enabler asks for a plug. Configurations store these
// identifiers, so the tables never change.
#pragma once

#include <span>
#include <string>

#include <QString>
#include <QUuid>

#include "CHB7CustomTransporter.h"
#include "MacTypes.h"
#include "PlugHALIDMaps.h"

namespace hb7model {

struct PlugIdRow {
    UInt32 key;
    const char* uuid;
};

struct PlugIdTables {
    std::span<const PlugIdRow> inputAudio;
    std::span<const PlugIdRow> inputMIDI;
    std::span<const PlugIdRow> outputAudio;
    std::span<const PlugIdRow> outputMIDI;
};

inline void FillPlugHALIDMaps(PlugHALIDMaps& maps, const PlugIdTables& tables) {
    auto id = [](const PlugIdRow& row) { return QUuid::fromString(QLatin1String(row.uuid)); };
    for (const PlugIdRow& row : tables.inputAudio) maps.insertIntoInAudioMap(row.key, id(row));
    for (const PlugIdRow& row : tables.inputMIDI) maps.insertIntoInMIDIMap(row.key, id(row));
    for (const PlugIdRow& row : tables.outputAudio) maps.insertIntoOutAudioMap(row.key, id(row));
    for (const PlugIdRow& row : tables.outputMIDI) maps.insertIntoOutMIDIMap(row.key, id(row));
}

// The identifier text of a plug, the null identifier for a key without one; an unknown kind gets a fresh
// identifier, which no saved plug can match.
inline std::string LookupPlugHALID(const PlugHALIDMaps& maps, CHB7CustomTransporter::PLUG_HALID_LOOKUP_TYPE type,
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

}  // namespace hb7model
