// Shared by the graphic panel tests: a recording commander standing above the panel's window (where the main
// window sits in the program), test layouts for the panels and node boxes, and small model trees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "CGUIPanels.h"
#include "GraphicPanelSample.h"
#include "LCommander.h"
#include "LWindow.h"
#include "PPTestSupport.h"
#include "RoutaCommandRecords.h"
#include "TarnNodeList.h"
#include "strNodeInfo.h"

namespace graphictest {

// One posted command with a copy of its record, taken while the record still lived.
struct Posted {
    CommandT command = 0;
    void* param = nullptr;
    SConnectParams connect;
    SDisconnectParams disconnect;
    SMoveNodeParam move;
    SSetWordClockMasterParam master;
    SWCConnectionParam wcConnect;
    SSetOneMasterParam oneMaster;
    SWCDisconnectParam wcDisconnect;
};

class RecordingCommander : public LCommander {
public:
    RecordingCommander() : LCommander(nullptr) {}
    bool ObeyCommand(CommandT command, void* param) override;
    std::vector<CommandT> Commands() const;

    std::vector<Posted> posted;
};

// The port pixel as 0xRRGGBB.
unsigned Pixel(const QImage& image, int h, int v);

// A window (content 640 x 480 at (100, 100)) under a recording commander, holding one panel that fills it.
template <class Panel>
class PanelFixture : public pptest::PPTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Draws the window's whole tree and answers its port.
    QImage Render();
    // Lays out the centre area and the strips as the main window does before a node list.
    void LayOutAreas();

    std::unique_ptr<RecordingCommander> recorder;
    LWindow* window = nullptr;
    Panel* panel = nullptr;
};

}  // namespace graphictest
