// Shared by the node-box tests: a window with the layouts, pictures and classes of the boxes registered, devices
// built in code, cables between their plugs, and a listener that records what a box broadcasts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CConnection.h"
#include "LBroadcaster.h"
#include "ModelBuilder.h"
#include "PPTestSupport.h"
#include "URegistrar.h"
#include "strNodeInfo.h"

class CNodeView;

namespace nodetest {

// What a broadcaster said, in order.
struct Heard {
    MessageT message;
    void* param;
};

class RecordingListener : public LListener {
public:
    void ListenToMessage(MessageT message, void* param) override { heard.push_back({message, param}); }
    // Only the messages, in order.
    std::vector<MessageT> Messages() const;
    std::vector<Heard> heard;
};

// Registers the box class T under 'CNod', as each panel does before it makes a box.
template <class T>
void RegisterNodeClass() {
    URegistrar::RegisterClass(T::class_ID, &TRegistrar<T>::CreateFromStream);
}

class NodeTest : public pptest::PPTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 700 x 500 window with a panel view (the boxes' super view) filling it.
    LWindow* window = nullptr;
    LView* panel = nullptr;
};

// n plugs without identifiers.
inline std::vector<patchbay_test::PlugDesc> Plugs(std::size_t n) { return std::vector<patchbay_test::PlugDesc>(n); }
// A device on its own: its audio, word-clock and MIDI sides with plugs, owned by the returned list.
std::unique_ptr<CTarnNodeList> MakeDevice(const patchbay_test::NodeDesc& desc);
// A cable from output plugs to input plugs, pair by pair.
std::unique_ptr<CConnection> MakeCable(std::vector<CTarnBasePlug*> outputs, std::vector<CTarnBasePlug*> inputs);
// Marks the plug as having n connections in the model.
void SetConnections(CTarnPlugCommon* plug, std::uint32_t n);
// A record for a box at position with plug points down its strip (left or centre: x + 130; right: x - 14, ...).
strNodeInfo RecordAt(CTarnBaseNode* node, ENodeAreaType area, CPoint position, std::uint32_t inputs,
                     std::uint32_t outputs, std::uint32_t sizeClass = 1);

}  // namespace nodetest
