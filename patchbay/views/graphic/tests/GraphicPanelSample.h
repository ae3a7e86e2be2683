// Panels to look at and to test: layouts of the three panels filling a window, and small devices built in code.
#pragma once

#include <cstdint>
#include <memory>

#include "CGUIPanels.h"
#include "TarnNodeList.h"
#include "strNodeInfo.h"

namespace graphictest {

// Layout ids of the test panels (the main window's own layout places the panels in the program).
inline constexpr ResIDT kAudioPanelLayout = 9101;
inline constexpr ResIDT kMIDIPanelLayout = 9102;
inline constexpr ResIDT kWordClockPanelLayout = 9103;
inline constexpr SInt16 kPanelWidth = 640;
inline constexpr SInt16 kPanelHeight = 480;

// Registers the panels' classes and layouts, the program's node boxes and selector windows with their artwork,
// the removal menu and the message list; false when a resource is missing.
bool RegisterSampleResources();

// A node list (device) of the given GUID with plugs, owned by the test.
std::unique_ptr<CTarnNodeList> MakeDevice(std::uint64_t guid, std::size_t audioIn = 2, std::size_t audioOut = 2,
                                          std::size_t clockIn = 1, std::size_t clockOut = 1);

// Lays out the centre area and the strips of a 640 x 480 panel as the main window does before a node list.
void LayOutSampleAreas(CGUIConnectionView* panel);

strNodeInfo Record(CTarnBaseNode* node, ENodeAreaType area, std::int32_t x, std::int32_t y,
                   std::uint32_t sizeClass = 1);

}  // namespace graphictest
