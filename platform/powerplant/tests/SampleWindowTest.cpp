// The sample window draws the same pixels on every run: its port is compared with the golden image beside this
// test, pixel for pixel.
#include <QImage>

#include "LEditText.h"
#include "PPTestSupport.h"
#include "SampleWindow.h"
#include "TarnQuickDrawQt.h"

namespace {

using pptest::PPTest;

TEST_F(PPTest, SampleWindowRendersTheGoldenImage) {
    ppsample::RegisterSample();
    LWindow* window = ppsample::MakeSampleWindow(nullptr);
    const QImage image = TarnQDPortImage(window->GetMacPort()).convertToFormat(QImage::Format_RGB32);
    const QString golden = QStringLiteral(TARN_POWERPLANT_GOLDEN_DIR "/sample_window.png");
    QImage expected(golden);
    if (expected.isNull() && qEnvironmentVariableIsSet("TARN_WRITE_GOLDEN")) {
        image.save(golden);
        expected = image;
    }
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            differing += (image.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // The edit field's line edit sits at the field's frame.
    auto* field = dynamic_cast<LEditText*>(window->FindPaneByID(ppsample::kEdit));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "Main room");
    delete window;
}

}  // namespace
