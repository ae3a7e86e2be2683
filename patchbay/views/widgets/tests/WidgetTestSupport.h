// Shared by the widget tests: a listener that records what it hears, and port images compared with small golden
// PNGs beside the tests.
#pragma once

#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "LBroadcaster.h"
#include "LWindow.h"

namespace widgettest {

struct Ear : LListener {
    void ListenToMessage(MessageT message, void* param) override { heard.emplace_back(message, param); }
    std::vector<MessageT> Messages() const {
        std::vector<MessageT> out;
        for (const auto& entry : heard) out.push_back(entry.first);
        return out;
    }
    std::vector<std::pair<MessageT, void*>> heard;
};

// Draws the whole window and answers its port.
QImage Render(LWindow* window);
// The colour of one port pixel, 0xRRGGBB.
unsigned Pixel(const QImage& image, int h, int v);
// Compares the rectangle (h, v, width, height) of the image with golden name (a PNG in the golden directory)
// and answers how many pixels differ by more than tolerance in any component. A missing golden is written when
// TARN_WRITE_GOLDEN is set.
int DifferingPixels(const QImage& image, const QRect& area, const char* name, int tolerance);

}  // namespace widgettest
