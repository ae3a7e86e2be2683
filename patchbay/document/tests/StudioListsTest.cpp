// The list panels on live studios (the built-in one, the trial's ten devices, 62 devices), opened from the simulated
// network in the main window: at the window's default size every list of the audio and MIDI panels shows its
// format column whole, measured as the list measures its texts; on a window wide enough for them every column is
// as wide as its widest text.
#include <string>
#include <vector>

#include "CCustomList.h"
#include "CListPanels.h"
#include "CTableHeader.h"
#include "LControl.h"
#include "MainWindowStudio.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "fwsim/scenario/LargeStudio.h"

namespace document_test {
namespace {

enum class Studio { BuiltIn, Trial, SixtyTwoDevices };

struct StudioCase {
    const char* name;
    Studio studio;
};

const StudioCase kStudios[] = {
    {"BuiltIn", Studio::BuiltIn},
    {"Trial", Studio::Trial},
    {"SixtyTwoDevices", Studio::SixtyTwoDevices},
};

// A list of a panel, by its role.
struct ListOfPanel {
    const char* name;
    CCustomList* list;
    CTableHeader* header;
};

class StudioLists : public MainWindowStudio, public ::testing::WithParamInterface<StudioCase> {
protected:
    void StartStudio() override {
        switch (GetParam().studio) {
            case Studio::BuiltIn: start(fwsim::SimNetwork::defaultStudio()); break;
            case Studio::Trial: start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_TRIAL_STUDIO_SCENARIO))); break;
            case Studio::SixtyTwoDevices:
                start(fwsim::SimNetwork::fromScenarioText(fwsim::largeStudioScenario(fwsim::kLargeStudioMaxDevices)));
                break;
        }
    }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
    }
    void Lists(bool on) {
        auto* control = dynamic_cast<LControl*>(window->FindPaneByID(kMainListSwitch));
        ASSERT_NE(control, nullptr);
        control->SetValue(on ? 1 : 0);
    }
    // The panel's three lists with their headers; empty when the panel shows no lists.
    std::vector<ListOfPanel> ListsOf(SInt16 panel) const {
        auto* view = dynamic_cast<CListConnectionView*>(window->GetConnectionView(panel));
        if (view == nullptr) return {};
        return {{"output", view->GetOutputList(), view->GetOutputHeader()},
                {"peer", view->GetPeerList(), view->GetPeerHeader()},
                {"input", view->GetInputList(), view->GetInputHeader()}};
    }
    static TableIndexT Rows(CCustomList* list) {
        TableIndexT rows = 0;
        TableIndexT columns = 0;
        list->GetTableSize(rows, columns);
        return rows;
    }
    static SInt16 FrameWidth(const LPane* pane) {
        SDimension16 size;
        pane->GetFrameSize(size);
        return size.width;
    }
};

struct PanelCase {
    const char* name;
    SInt16 panel;
    CommandT show;
    TableIndexT format;  // the last column
};

const PanelCase kPanels[] = {
    {"audio", kAudioPanel, cmd_RoutaShowAudio, 5},
    {"MIDI", kMIDIPanel, cmd_RoutaShowMIDI, 4},
};

// Where a list's columns end, measured as the list measures its texts: the end of the format column's widest text,
// and whether every column is as wide as its widest text.
struct ListFit {
    SInt32 formatEnd = 0;
    bool everyTextWhole = true;
};

ListFit Measure(CCustomList* list, TableIndexT format) {
    ListFit fit;
    for (TableIndexT column = 1; column <= format; ++column) {
        const SInt16 widest = list->CalcFitSize(column, 0);
        fit.formatEnd += column < format ? list->GetColWidth(column) : widest;
        if (list->GetColWidth(column) < widest) fit.everyTextWhole = false;
    }
    return fit;
}

// Every list of the audio and MIDI panels, made at the window's size as the list switch makes them: at the default
// size each shows its format whole (other columns may be cut); on a wide window each shows every text whole.
TEST_P(StudioLists, AtTheDefaultSizeEveryListShowsItsFormatWholeAndOnAWideWindowEveryText) {
    // The computer's first output feeds every device, so the peer list shows each device's input too.
    CTarnAppMgr& manager = document->GetManager();
    CTarnAudioNode* computer = manager.SearchAudioNode(0);
    ASSERT_NE(computer, nullptr);
    for (std::uint64_t guid : Devices(*document)) {
        if (guid == 0) continue;
        ASSERT_EQ(manager.AudioConnect(computer->GetAudioOut(0), manager.SearchAudioNode(guid)->GetAudioIn(0)), 0)
            << std::hex << guid;
    }
    window->RefreshContents();
    const struct {
        const char* name;
        SInt16 width;  // 0: the default size
        bool everyTextWhole;
    } sizes[] = {{"default size", 0, false}, {"wide window", 1280, true}};
    for (const auto& size : sizes) {
        if (size.width != 0) {
            Lists(false);
            SDimension16 frame;
            window->GetFrameSize(frame);
            window->ResizeWindowTo(size.width, frame.height);
        }
        Lists(true);
        for (const PanelCase& panel : kPanels) {
            window->ProcessCommand(panel.show, nullptr);
            const std::vector<ListOfPanel> lists = ListsOf(panel.panel);
            ASSERT_EQ(lists.size(), 3u) << panel.name;
            for (const ListOfPanel& side : lists) {
                const std::string where = std::string(size.name) + ", " + panel.name + " " + side.name + " list";
                ASSERT_GT(Rows(side.list), 0u) << where;
                const ListFit fit = Measure(side.list, panel.format);
                EXPECT_LE(fit.formatEnd, FrameWidth(side.list))
                    << where << ": the format's widest text ends at " << fit.formatEnd << " of "
                    << FrameWidth(side.list);
                if (size.everyTextWhole) {
                    EXPECT_TRUE(fit.everyTextWhole) << where;
                }
                for (TableIndexT column = 1; column <= panel.format; ++column) {
                    EXPECT_EQ(side.header->GetColWidth(column), side.list->GetColWidth(column))
                        << where << ", column " << column << ": the header shows the list's columns";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Studios, StudioLists, ::testing::ValuesIn(kStudios),
                         [](const ::testing::TestParamInfo<StudioCase>& studio) { return studio.param.name; });

}  // namespace
}  // namespace document_test
