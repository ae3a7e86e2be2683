// The document on a simulated studio of the computer and two test devices, A's first audio and word-clock
// outputs connected to B (see WrapNetworkFixture): messages registered, answers queued, the progress thread
// not waiting for real, the application a recording commander.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Answerer.h"
#include "CRoutaDoc.h"
#include "FileText.h"
#include "LCommander.h"
#include "RecordingMainWindow.h"
#include "TestMainBundle.h"
#include "WrapNetworkFixture.h"

namespace document_test {

// The application as the document sees it: the commands it is sent, and a quit that asks every document.
class RecordingApplication : public LCommander {
public:
    RecordingApplication() : LCommander(nullptr) {}
    bool ObeyCommand(CommandT command, void* param) override;
    std::vector<CommandT> commands;
    std::function<std::size_t()> countConnections;
    // How many connections the network had when the bandwidth was measured.
    std::vector<std::size_t> connectionsAtBandwidthCheck;
    // What measuring the bus's free bandwidth finds ('CkBW'); the last finding answers 'GtBW' (4915 before one).
    std::function<std::uint32_t()> measureBandwidth;
    std::uint32_t bandwidth = 4915;
    bool quitting = false;
};

// Message n of the patchbay's message list.
std::string Message(int n);

// An audio link of the model: output device and plug index, input device and plug index.
using ModelLink = std::tuple<std::uint64_t, std::uint32_t, std::uint64_t, std::uint32_t>;

class DocumentStudio : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The network each case starts on; by default the computer and devices A and B, A feeding B.
    virtual void StartStudio();

    CRoutaDoc* Open(FSSpec* file = nullptr, bool asTemplate = false, bool resetNetwork = false);
    RecordingMainWindow* Window() const { return LastMainWindow(); }
    // The devices of the document's model by GUID (the computer is 0), and its audio and word-clock links.
    static std::set<std::uint64_t> Devices(CRoutaDoc& document);
    static std::set<ModelLink> AudioLinks(CRoutaDoc& document);
    static std::set<ModelLink> ClockLinks(CRoutaDoc& document);
    // Connects the first audio and word-clock outputs of one device to the first inputs of another in the model.
    static void Connect(CRoutaDoc& document, std::uint64_t from, std::uint64_t to);
    static std::vector<std::string> Alerts();
    // Adds an offline test device, as the node-addition dialog does: a template node.
    static void AddTemplateNode(CRoutaDoc& document);
    // A file in HOME with that text, and its record.
    FSSpec FileIn(const std::string& name, const std::string& text);
    FSSpec SpecOf(const std::string& path);

    RecordingApplication application;
    std::unique_ptr<TestMainBundle> bundle;
};

// The studio with a third test device, C, which nothing connects.
class ThreeTestDevices : public DocumentStudio {
protected:
    void StartStudio() override;
    static constexpr std::uint64_t kGuidC = 0x4C7E150000000003ull;
};

}  // namespace document_test
