// A person's studio varied by what a test needs: its VTR08 board moved to another place of the chain, on a node
// of another speed. Link Qt6::Core.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace tarn_test {

// The scenario file's text with its first bus's VTR08 at that place among the bus's nodes (the end when the
// place is past it), on a node of that speed (Mbit/s).
inline std::string studioWithItsVTR08At(const std::string& file, qsizetype place, int speed) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QJsonObject scenario = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    QJsonArray controllers = scenario["controllers"].toArray();
    QJsonObject controller = controllers[0].toObject();
    QJsonArray nodes = controller["nodes"].toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QJsonObject board = nodes[i].toObject();
        if (board["model"].toString() != "vtr08") continue;
        board["speed"] = speed;
        nodes.removeAt(i);
        nodes.insert(std::min(place, nodes.size()), board);
        break;
    }
    controller["nodes"] = nodes;
    controllers[0] = controller;
    scenario["controllers"] = controllers;
    return QJsonDocument(scenario).toJson().toStdString();
}

}  // namespace tarn_test
