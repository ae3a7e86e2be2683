// The patchbay's reader and writer against the enabler's own on the simulated studio: what one writes, the
// other reads to the same devices, plugs and links.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QString>

#include "CLoadACXMLData.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnFileMgr.h"
#include "TarnNetworkRead.h"
#include "TarnPlugKinds.h"
#include "TarnPlugRead.h"
#include "WrapNetworkFixture.h"
#include "XmlTestSupport.h"

namespace {

using namespace xml_test;

// What both sides must agree on: devices (the computer as GUID 0, as the patchbay keeps it), plugs by unique
// endpoint id and direction, and links from source to destination. Plug kinds are left out: the simulated
// devices describe their MIDI plugs with data type 0 under the implements id of an audio plug, so the
// patchbay, which takes the kind from the data type, reads them as audio plugs.
struct Summary {
    std::set<std::uint64_t> devices;
    std::set<std::pair<std::string, bool>> plugs;
    std::set<std::pair<std::string, std::string>> links;
    bool operator==(const Summary&) const = default;
};

void PrintTo(const Summary& s, std::ostream* os) {
    *os << s.devices.size() << " devices, " << s.plugs.size() << " plugs, " << s.links.size() << " links:";
    for (std::uint64_t guid : s.devices) *os << "\n  device " << std::hex << guid << std::dec;
    for (const auto& [id, input] : s.plugs) *os << "\n  plug " << id << (input ? " in" : " out");
    for (const auto& [src, dest] : s.links) *os << "\n  link " << src << " -> " << dest;
}

Summary FromEnablerReader(const std::string& text) {
    ::Reader reader;
    EXPECT_TRUE(reader.read(QString::fromStdString(text))) << reader.getErrorMessage().toStdString();
    Summary s;
    if (reader.getConfiguration() == nullptr || reader.getConfiguration()->m_network == nullptr) return s;
    std::vector<TarnBusManagerRead*> buses;
    reader.getConfiguration()->m_network->getBusManagers(buses);
    for (TarnBusManagerRead* bus : buses) {
        std::vector<TarnDeviceRead*> devices;
        bus->getDevices(devices);
        for (TarnDeviceRead* device : devices) {
            s.devices.insert(device->m_kind == 0 ? 0 : device->m_guid);
            std::vector<TarnPlugRead*> plugs;
            device->getPlugs(plugs);
            for (TarnPlugRead* plug : plugs) {
                // The patchbay writes the computer's unfilled fixed slots as plugs without identity.
                if (plug->m_uniqueStreamEndpointID.empty()) continue;
                s.plugs.insert({plug->m_uniqueStreamEndpointID, plug->m_isDestination});
                if (plug->m_isDestination) continue;
                for (TarnPlugRead* peer : plug->m_connectedPlugs) {
                    s.links.insert({plug->m_uniqueStreamEndpointID, peer->m_uniqueStreamEndpointID});
                }
            }
        }
    }
    return s;
}

template <typename Kind>
void AddPlugs(Summary& s, const CTarnNodeList& list) {
    const typename Kind::Node* node = Kind::NodeOf(list);
    for (bool input : {false, true}) {
        for (std::uint32_t i = 0; i < Kind::Count(*node, input); ++i) {
            const auto* plug = Kind::PlugOf(*node, input, i);
            // The computer's fixed slots that the file did not fill have no identity.
            if (plug == nullptr || plug->GetUniqueUUID() == nullptr || *plug->GetUniqueUUID() == '\0') continue;
            s.plugs.insert({plug->GetUniqueUUID(), input});
            for (std::uint32_t r = 0; !input && r < plug->GetNumberOfConnection(); ++r) {
                s.links.insert({plug->GetUniqueUUID(), plug->GetConnectionPoint(r)->plugUniqueUUID});
            }
        }
    }
}

Summary FromModel(CTarnAppMgr& manager) {
    Summary s;
    for (std::uint32_t i = 0; i < manager.GetNumberOfInterface(); ++i) {
        CTarnInterfaceList* interface = manager.GetInterfaceList(i);
        for (std::uint32_t b = 0; b < interface->GetNumberOfBuses(); ++b) {
            for (CTarnNodeList* list = interface->GetBusList(b)->GetRootNode(); list != nullptr;
                 list = list->GetNextNode()) {
                s.devices.insert(list->GetAudioNode()->GetGuid());
                AddPlugs<TarnAudioKind>(s, *list);
                AddPlugs<TarnMIDIKind>(s, *list);
                AddPlugs<TarnWClkKind>(s, *list);
            }
        }
    }
    return s;
}

class EnablerFiles : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override {
        start(fwsim::SimNetwork::defaultStudio());
        connectStudio();
    }

    // The patchbay's read of a file, as the document reads the enabler's files.
    void ReadWithPatchbay(const std::string& path, CTarnAppMgr& manager) {
        CTarnFileMgr fileMgr;
        XMLTarnDocInfo info;
        info.fileMgr = &fileMgr;
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                               static_cast<CFIndex>(path.size()), false);
        CLoadACXMLData reader;
        ASSERT_EQ(reader.LoadACXMLData(url, &manager, &info, 110), 0);
        CFRelease(url);
        const std::uint32_t count = fileMgr.GetNumberOfInterface();
        manager.SetInterfaceList(count, fileMgr.DetachInterfaceList());
    }
};

TEST_F(EnablerFiles, EachSideReadsTheOthersFileToTheSameDevicesPlugsAndLinks) {
    const std::string path = home() + "/updatetemp.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(path.c_str()));
    const std::string enablerText = ReadFile(path);
    const Summary enabler = FromEnablerReader(enablerText);
    // Every device the enabler lists, the computer among them, is in its file.
    ASSERT_EQ(enabler.devices.size(), numDevices());
    ASSERT_FALSE(enabler.plugs.empty());
    ASSERT_EQ(enabler.links.size(), 2u);

    CTarnAppMgr manager;
    ReadWithPatchbay(path, manager);
    EXPECT_EQ(FromModel(manager), enabler);

    XMLTarnDocInfo info;
    const std::string patchbayText = Save(&manager, info, 0);
    EXPECT_EQ(FromEnablerReader(patchbayText), enabler);
}

// Apply's road: the patchbay writes what it read back, and the enabler restores the network from it.
TEST_F(EnablerFiles, TheEnablerLoadsThePatchbaysFileBackOntoTheNetwork) {
    const std::string saved = home() + "/updatetemp.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(saved.c_str()));
    const std::set<tarn_test::Connection> before = connections();
    ASSERT_EQ(before.size(), 2u);
    CTarnAppMgr manager;
    ReadWithPatchbay(saved, manager);
    const std::string apply = home() + "/applytemp.tnc";
    {
        std::FILE* stream = std::fopen(apply.c_str(), "w");
        ASSERT_NE(stream, nullptr);
        XMLTarnDocInfo info;
        CSaveACXMLData writer;
        ASSERT_EQ(writer.SaveACXMLData(stream, &manager, &info, 0), 0);
        std::fclose(stream);
    }
    WrapDisconnectAll();
    ASSERT_TRUE(connections().empty());
    char message[256] = "(untouched)";
    EXPECT_EQ(WrapLoadConfiguration(apply.c_str(), false, message), 0) << message;
    EXPECT_EQ(connections(), before);
}

// The network's rate stands in for a device profile without one.
TEST_F(EnablerFiles, AProfileWithoutARateTakesTheNetworksRate) {
    std::uint32_t rate = 0;
    WrapGetSampleRate(&rate);
    ASSERT_NE(rate, 0u);
    const std::string path = home() + "/updatetemp.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(path.c_str()));
    std::string text = ReadFile(path);
    for (std::size_t at = text.find("profileSampleRate=\""); at != std::string::npos;
         at = text.find("profileSampleRate=\"", at + 1)) {
        const std::size_t start = at + 19;
        text.replace(start, text.find('"', start) - start, "0");
    }
    std::ofstream(path, std::ios::binary) << text;
    CTarnAppMgr manager;
    ReadWithPatchbay(path, manager);
    CTarnNodeList* list = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    ASSERT_NE(list, nullptr);
    for (; list != nullptr; list = list->GetNextNode()) EXPECT_EQ(list->GetAudioNode()->GetCurrentFs(), rate);
}

}  // namespace
