// Helpers of the configuration XML tests: models built in code with every text the writer prints, files in a
// temporary folder, and golden texts beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "CSaveACXMLData.h"
#include "ModelBuilder.h"
#include "TarnAppMgr.h"

namespace xml_test {

using namespace patchbay_test;

// Gives a plug every text of its file form, derived from tag.
inline void Describe(CTarnPlugCommon& plug, const std::string& tag, const char* type, const char* direction,
                     std::uint32_t dataType, std::uint32_t sequence, std::uint32_t subSequence = 0) {
    plug.SetUniqueUUID(Text("{u-" + tag + "}"));
    plug.SetSubUUID(Text("{s-" + tag + "}"));
    plug.SetImplementsUUID(Text("{i-" + tag + "}"));
    plug.SetMuxPlugUUID(Text("{m-" + tag + "}"));
    plug.SetPlugName(Text(tag));
    plug.SetPlugType(Text(type));
    plug.SetPlugDirection(Text(direction));
    plug.SetDataTypeCapabilities(Text(std::to_string(dataType)));
    plug.SetDataType(dataType);
    plug.SetSequence(sequence);
    plug.SetSubSequence(subSequence);
    plug.SetIsochID(0);
}

// Fills the identity texts the writer prints for a device.
inline void Identify(CTarnNodeList& list, const std::string& tag, const std::string& guid) {
    list.SetVendorID(Text("5537301"));
    list.SetModelID(Text("65537"));
    list.SetVendorName(Text("Velmor"));
    list.SetGuidStr(Text(guid));
    list.SetTransporterUUID(Text("{t-" + tag + "}"));
    list.SetPortConType(Text("beta"));
    list.SetPortID(Text("{p-" + tag + "}"));
    list.GetAudioNode()->SetCurrentFs(48000);
}

// The whole text a save writes, and its result.
inline std::string Save(CTarnAppMgr* manager, const XMLTarnDocInfo& info, std::uint8_t extension,
                        int* result = nullptr) {
    std::FILE* stream = std::tmpfile();
    CSaveACXMLData writer;
    const int answer = writer.SaveACXMLData(stream, manager, &info, extension);
    if (result != nullptr) *result = answer;
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
    std::fclose(stream);
    return text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path Golden(const std::string& name) {
    return std::filesystem::path(TARN_XML_GOLDEN_DIR) / name;
}

// Compares with a golden file; with TARN_UPDATE_GOLDEN set the file is written instead.
inline void ExpectGolden(const std::string& text, const std::string& name) {
    if (std::getenv("TARN_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(Golden(name), std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, ReadFile(Golden(name))) << "golden file " << name;
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        m_path = std::filesystem::temp_directory_path() / ("tarn-xml-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::filesystem::path File(const std::string& name, const std::string& text) const {
        const auto path = m_path / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace xml_test
