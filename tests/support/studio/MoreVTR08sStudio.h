// A studio the connection manager's presets were not made for: the built-in studio, unpatched, with two more VTR08
// boards at the end of the chain (GUIDs 0x7A30080000000002 and ...03), three in all. "Studio 48000" holds the first
// board only; no VTR08 runs at 88.2 or 96 kHz. Link fwsim_large_studio and Qt6::Core.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "MacTypes.h"
#include "fwsim/scenario/LargeStudio.h"

namespace tarn_test {

inline constexpr UInt64 kStudioVTR08s[] = {0x7A30080000000001, 0x7A30080000000002, 0x7A30080000000003};

// The scenario's JSON text.
inline std::string studioWithThreeVTR08s() {
    QJsonObject scenario =
        QJsonDocument::fromJson(QByteArray::fromStdString(fwsim::largeStudioScenario(8, fwsim::StudioPatch::None)))
            .object();
    QJsonArray controllers = scenario["controllers"].toArray();
    QJsonObject controller = controllers[0].toObject();
    QJsonArray nodes = controller["nodes"].toArray();
    const QJsonObject board = nodes.last().toObject();  // the built-in studio's VTR08
    for (const char* guid : {"0x7A30080000000002", "0x7A30080000000003"}) {
        QJsonObject node = board;
        node["guid"] = guid;
        nodes.append(node);
    }
    controller["nodes"] = nodes;
    controllers[0] = controller;
    scenario["controllers"] = controllers;
    return QJsonDocument(scenario).toJson().toStdString();
}

}  // namespace tarn_test
