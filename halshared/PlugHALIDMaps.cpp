/*
 * Stores and finds plug UUIDs by key; emplace leaves an existing entry alone, which keeps the
 * first UUID.
 */
#include "PlugHALIDMaps.h"

#include <QString>

void PlugHALIDMaps::insert(Map& map, UInt32 key, const QUuid& id) { map.emplace(key, id); }

QUuid PlugHALIDMaps::find(const Map& map, UInt32 key) {
    const auto found = map.find(key);
    return found != map.end() ? found->second : QUuid();
}

// QUuid prints lower-case hex, hence toUpper.
std::string plugHALIDText(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper().toStdString(); }
