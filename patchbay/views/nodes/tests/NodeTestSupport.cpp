/*
 * Builds the surroundings a node box needs and the model objects it shows. SetUp registers
 * classes, layouts, resources and messages first and only then makes the window and its panel,
 * since boxes are later created from those layouts inside that panel. The helpers then supply
 * devices, cables and placement records, and the listener's log is read back through Messages.
 */
#include "NodeTestSupport.h"

#include "CAudioNode.h"
#include "CCicnPushButton.h"
#include "CMIDINode.h"
#include "CPlugSelectorWind.h"
#include "CRoutaGUI.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "CWCNode.h"
#include "NodeViewResources.h"
#include "PatchbayMessages.h"
#include "URegistrar.h"

namespace nodetest {

std::vector<MessageT> RecordingListener::Messages() const {
    std::vector<MessageT> out;
    for (const Heard& h : heard) out.push_back(h.message);
    return out;
}

void NodeTest::SetUp() {
    PPTest::SetUp();
    // The classes the layouts name, as the program registers them.
    CRoutaGUI::Initialize();
    RegisterNodeClass<CAudioNode>();
    RegisterNodeViewLayouts();
    // A failed ASSERT leaves SetUp at once; googletest then skips the test body but still runs
    // TearDown, where window is null and deleting it does nothing.
    ASSERT_TRUE(RegisterNodeViewResources());
    ASSERT_TRUE(RegisterPatchbayMessages());
    window = pptest::MakeWindow(700, 500);
    panel = new LView(PaneInfoAt(1, 0, 0, 700, 500), SViewInfo{{700, 500}, {0, 0}, {1, 1}, 0});
    panel->PutInside(window);
}

void NodeTest::TearDown() {
    // The panel was put inside the window and goes with it, so it is not deleted on its own. This
    // comes before the base class takes down its own surroundings.
    delete window;
    PPTest::TearDown();
}

std::unique_ptr<CTarnNodeList> MakeDevice(const patchbay_test::NodeDesc& desc) {
    return std::unique_ptr<CTarnNodeList>(patchbay_test::MakeNode(desc));
}

std::unique_ptr<CConnection> MakeCable(std::vector<CTarnBasePlug*> outputs, std::vector<CTarnBasePlug*> inputs) {
    auto cable = std::make_unique<CConnection>();
    // The lists are taken as they come: neither their lengths nor null entries are checked.
    cable->m_OutputPlugs = std::move(outputs);
    cable->m_InputPlugs = std::move(inputs);
    return cable;
}

void SetConnections(CTarnPlugCommon* plug, std::uint32_t n) { plug->SetNumberOfConnection(n); }

strNodeInfo RecordAt(CTarnBaseNode* node, ENodeAreaType area, CPoint position, std::uint32_t inputs,
                     std::uint32_t outputs, std::uint32_t sizeClass) {
    strNodeInfo record;
    record.node = node;
    record.area = area;
    record.sizeClass = sizeClass;
    record.position = position;
    // Points 9 pixels apart along the strip, inputs first, at the strip's outer edge.
    auto point = [&](std::uint32_t k) {
        // For a left box at (5, 40) with 2 inputs and 2 outputs, x is 135, the inputs are at y =
        // 46 and 55 and the outputs at y = 64 and 73.
        const std::int32_t along = 6 + 9 * static_cast<std::int32_t>(k);
        switch (area) {
            case 1: return CPoint{position.x + along, position.y + 112};
            case 2: return CPoint{position.x + along, position.y - 14};
            case 3: return CPoint{position.x - 14, position.y + along};
            default: return CPoint{position.x + 130, position.y + along};
        }
    };
    for (std::uint32_t i = 0; i < inputs; ++i) record.inputPoints.push_back(point(i));
    for (std::uint32_t i = 0; i < outputs; ++i) record.outputPoints.push_back(point(inputs + i));
    return record;
}

}  // namespace nodetest
