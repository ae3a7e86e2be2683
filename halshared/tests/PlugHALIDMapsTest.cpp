/*
 * Checks that PlugHALIDMaps keeps four separate maps from a 32-bit key to a QUuid, and that
 * plugHALIDText writes a QUuid as braced upper-case text. The first test drives a table of
 * member-function pointers, filling one map at a time and then looking in all four; the second
 * compares the texts of ids, found and absent.
 */
#include "PlugHALIDMaps.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr const char* kNullText = "{00000000-0000-0000-0000-000000000000}";

QUuid uuid(const char* text) { return QUuid::fromString(QString::fromLatin1(text)); }

struct MapAccess {
    const char* name;
    void (PlugHALIDMaps::*insert)(UInt32, QUuid);
    QUuid (PlugHALIDMaps::*find)(UInt32) const;
};

// A map is covered only if it has a row here, both as the one filled and as one that must stay
// empty.
const MapAccess kMaps[] = {
    {"input audio", &PlugHALIDMaps::insertIntoInAudioMap, &PlugHALIDMaps::findFromInAudioMap},
    {"input MIDI", &PlugHALIDMaps::insertIntoInMIDIMap, &PlugHALIDMaps::findFromInMIDIMap},
    {"output audio", &PlugHALIDMaps::insertIntoOutAudioMap, &PlugHALIDMaps::findFromOutAudioMap},
    {"output MIDI", &PlugHALIDMaps::insertIntoOutMIDIMap, &PlugHALIDMaps::findFromOutMIDIMap},
};

}  // namespace

TEST(PlugHALIDMaps, EachMapKeepsItsOwnKeysAndTheFirstIdOfAKey) {
    const QUuid first = uuid("{D7F53D7D-6879-11DA-B813-000A9567373A}");
    const QUuid second = uuid("{591CE3E0-6879-11DA-B298-000A9567373A}");
    for (const MapAccess& target : kMaps) {
        SCOPED_TRACE(target.name);
        // A fresh object for each row, so ids inserted for an earlier row cannot pass for a leak
        // between maps.
        PlugHALIDMaps maps;
        (maps.*target.insert)(3, first);
        (maps.*target.insert)(3, second);
        (maps.*target.insert)(0xFFFFFFFF, second);
        for (const MapAccess& other : kMaps) {
            // Both loops walk kMaps by reference, so equal addresses mean the same row.
            const bool same = &other == &target;
            EXPECT_EQ((maps.*other.find)(3), same ? first : QUuid());
            EXPECT_EQ((maps.*other.find)(0xFFFFFFFF), same ? second : QUuid());
            EXPECT_TRUE((maps.*other.find)(2).isNull());
        }
    }
}

TEST(PlugHALIDMaps, TextsAreBracedUpperCaseAndAnAbsentKeyGivesTheNullUuid) {
    PlugHALIDMaps maps;
    maps.insertIntoOutMIDIMap(1, uuid("{52b29bd9-6af0-11da-90d5-000a9567373a}"));
    EXPECT_EQ(plugHALIDText(maps.findFromOutMIDIMap(1)), "{52B29BD9-6AF0-11DA-90D5-000A9567373A}");
    EXPECT_EQ(plugHALIDText(maps.findFromOutMIDIMap(0)), kNullText);
    EXPECT_EQ(plugHALIDText(uuid("{9DD88ED3-30E1-11DA-BF28-000A9567373A}")),
              "{9DD88ED3-30E1-11DA-BF28-000A9567373A}");
}
