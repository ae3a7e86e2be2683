// The bandwidth dialog: the pie chart's slices and labels as pixels, colours by interface (wrapped by the colour
// table's size), the bus list's rows, and a click on a row showing that bus alone.
#include <cmath>
#include <string>
#include <vector>

#include <QImage>

#include "CResourceInfoDialog.h"
#include "LCaption.h"
#include "ListLayouts.h"
#include "PPTestSupport.h"
#include "PatchbayResourceIds.h"
#include "QDColorTables.h"
#include "Script.h"
#include "TarnQuickDrawQt.h"

namespace {

constexpr double kDegree = 3.14159265358979 / 180.0;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kFirstInterface = 0x3366CC;
constexpr unsigned kSecondInterface = 0xCC3333;

class ResourceInfoTest : public pptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterListLayouts();
        RegisterResourceInfoClass();
        table = GetCTable(CResourceInfoDialog::kColorTableID);
        // The chart is 180 pixels square at (20, 10) in the window, so its centre is (110, 100)
        // and its radius 90; At and InkNear compute from these numbers and must change with them.
        graph = new CResourceInfoGraph(In(1, 20, 10, 180, 180), SViewInfo{});
        graph->SetColorTable(table);
    }
    void TearDown() override {
        DisposeCTable(table);
        WindowTest::TearDown();
    }
    QImage Drawn() {
        window->UpdatePort();
        return TarnQDPortImage(window->GetMacPort()).copy();
    }
    // The pixel at the angle (clockwise from 12 o'clock) and distance from the chart's centre.
    static unsigned At(const QImage& image, double degrees, double radius) {
        // Sine goes across and cosine is subtracted, because v grows downwards and the angle
        // starts at the top: 90 degrees at radius 80 is (190, 100).
        const double h = 20 + 90 + radius * std::sin(degrees * kDegree);
        const double v = 10 + 90 - radius * std::cos(degrees * kDegree);
        return image.pixel(static_cast<int>(h), static_cast<int>(v)) & 0xFFFFFF;
    }
    // Whether any black pixel lies within the box around the point.
    static bool InkNear(const QImage& image, double degrees, double radius, int half) {
        const int h = static_cast<int>(20 + 90 + radius * std::sin(degrees * kDegree));
        const int v = static_cast<int>(10 + 90 - radius * std::cos(degrees * kDegree));
        for (int y = v - half; y <= v + half; ++y) {
            // The box is about twice as wide as it is high, to suit a line of text: half at 6
            // gives 25 by 13 pixels. Only pure black counts, so the slice colours are not taken
            // for a label.
            for (int x = h - 2 * half; x <= h + 2 * half; ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == 0) return true;
            }
        }
        return false;
    }
    ColorTable** table = nullptr;
    CResourceInfoGraph* graph = nullptr;
};

// 30% is 108 degrees and 60% another 216, ending at 324, so 36 degrees stay white. Both records
// are of interface 0 and share its colour. The colour samples lie at radius 80, further out than
// the labels at 60.
TEST_F(ResourceInfoTest, SlicesRunClockwiseFromTwelveWithTheirLabels) {
    strResourceInfo thirty{0, 0, 30.0f};
    strResourceInfo sixty{0, 1, 60.0f};
    graph->SetPercentage({&thirty, &sixty});
    const QImage image = Drawn();
    EXPECT_EQ(At(image, 20, 80), kFirstInterface) << "0 to 108 degrees";
    EXPECT_EQ(At(image, 100, 80), kFirstInterface);
    EXPECT_EQ(At(image, 200, 80), kFirstInterface) << "108 to 324 degrees";
    EXPECT_EQ(At(image, 318, 80), kFirstInterface);
    EXPECT_EQ(At(image, 330, 80), kWhite) << "the rest of the disc";
    EXPECT_EQ(At(image, 350, 80), kWhite);
    EXPECT_TRUE(InkNear(image, 54, 60, 6)) << "30.0% at two thirds out along the slice's middle";
    EXPECT_TRUE(InkNear(image, 216, 60, 6)) << "60.0%";
    EXPECT_FALSE(InkNear(image, 340, 50, 6));
}

// 4.5% spans 16.2 degrees and has its middle at about 8; 5.1% spans 18.4 with its middle at about
// 9. The limit for a label lies between the two.
TEST_F(ResourceInfoTest, ASmallSliceHasNoLabel) {
    strResourceInfo small{0, 0, 4.5f};
    graph->SetPercentage({&small});
    EXPECT_FALSE(InkNear(Drawn(), 8, 60, 4));
    strResourceInfo labelled{0, 0, 5.1f};
    graph->SetPercentage({&labelled});
    // Marks the chart for drawing again, as UpdatePort draws only what is marked and the window
    // was drawn once already.
    graph->Refresh();
    EXPECT_TRUE(InkNear(Drawn(), 9, 60, 6));
}

TEST_F(ResourceInfoTest, InterfacesBeyondTheColourTableShareItsColours) {
    const RGBColor second = CResourceInfoDialog::InterfaceColour(table, 1);
    const RGBColor wrapped = CResourceInfoDialog::InterfaceColour(table, 9);
    EXPECT_EQ(wrapped.red, second.red);
    EXPECT_EQ(wrapped.green, second.green);
    EXPECT_EQ(wrapped.blue, second.blue);
    strResourceInfo far{9, 0, 50.0f};
    graph->SetPercentage({&far});
    graph->Refresh();
    EXPECT_EQ(At(Drawn(), 90, 80), kSecondInterface);
}

TEST_F(ResourceInfoTest, TheDialogListsEveryBusAndChartsTheChosenOne) {
    auto* dialog = dynamic_cast<CResourceInfoDialog*>(LWindow::CreateWindow(
        static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_RESOUCE_INFO_ID), nullptr));
    ASSERT_NE(dialog, nullptr);
    // The fields are interface, bus and percentage, so the first row reads 0-1, and bus 1 of
    // interface 0 is what the chart shows at first.
    strResourceInfo first{0, 1, 12.5f};
    strResourceInfo second{1, 0, 40.0f};
    dialog->SetPercentage({&first, &second});
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    dialog->GetList()->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 2u);
    const auto caption = [&](TableIndexT row, PaneIDT id) {
        auto* view = dynamic_cast<LView*>(dialog->GetList()->GetCellPane(STableCell(row, 1)));
        Str255 text = {0};
        if (view != nullptr) view->FindPaneByID(id)->GetDescriptor(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    EXPECT_EQ(caption(1, CResourceInfoDialog::kRowBus), "0-1");
    EXPECT_EQ(caption(2, CResourceInfoDialog::kRowPercent), "40.0%");
    ASSERT_EQ(dialog->GetGraph()->GetRecords().size(), 1u);
    EXPECT_EQ(dialog->GetGraph()->GetRecords()[0]->busIndex, 1u) << "the chart first shows the first bus";
    // The click goes straight to the cell with an empty mouse event, so the row decides what is
    // shown, not a position.
    dialog->GetList()->ClickCell(STableCell(2, 1), SMouseDownEvent{});
    ASSERT_EQ(dialog->GetGraph()->GetRecords().size(), 1u);
    EXPECT_EQ(dialog->GetGraph()->GetRecords()[0]->interfaceIndex, 1u) << "row 2 shows only the second bus";
    // The dialog is not part of the fixture's window, so the test deletes it itself, while the two
    // records it was given by address still exist.
    delete dialog;
}

}  // namespace
