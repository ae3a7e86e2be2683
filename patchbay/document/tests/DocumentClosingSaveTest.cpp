// Closing an untitled document with changes: asked whether to save, the answer Save opens the save sheet, and
// once the sheet saved the file, the quit, close, new or open the person asked for goes on.
#include <filesystem>
#include <memory>
#include <string>

#include "CRoutaApp.h"
#include "DocumentClosing.h"
#include "DocumentStudio.h"

namespace document_test {
namespace {

LSingleDoc* MakeDocument(LCommander* super, FSSpec* file, bool asTemplate, bool resetNetwork) {
    return new CRoutaDoc(super, file, asTemplate, resetNetwork);
}

std::string Title(LSingleDoc& document) {
    Str255 title = {0};
    document.GetWindow()->GetDescriptor(title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

class ClosingAnUntitledDocument : public DocumentStudio, public ::testing::WithParamInterface<Closing> {
protected:
    void TearDown() override {
        DocumentStudio::TearDown();
        app.reset();
    }
    std::unique_ptr<CRoutaApp> app;
};

TEST_P(ClosingAnUntitledDocument, GoesOnOnceTheSheetSavedIt) {
    app = std::make_unique<CRoutaApp>();
    app->SetStartUp(false);
    app->SetDocumentMaker(&MakeDocument);
    const std::string other = home() + "/Other.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(other.c_str()));
    auto* document = new CRoutaDoc(app.get(), nullptr, false, false);
    document->SetModified(true);
    ASSERT_FALSE(document->IsSpecified());

    platform::answerer::queue(platform::Answer::button(0));  // save the changes
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
    CloseBy(GetParam(), *app, *document, SpecOf(other));

    EXPECT_NE(fileText(home() + "/Studio.tnc").find("</TarnConfiguration>"), std::string::npos);
    EXPECT_EQ(Alerts().size(), 1u);  // the save-changes question only
    EXPECT_EQ(platform::answerer::pending(), 0u);
    EXPECT_EQ(app->GetState() == programState_Quitting, GetParam() == Closing::Quit);
    const std::size_t left = GetParam() == Closing::New || GetParam() == Closing::Open ? 1 : 0;
    ASSERT_EQ(LDocument::sDocumentList.GetCount(), left);
    if (left == 0) return;
    auto* next = static_cast<CRoutaDoc*>(CRoutaDoc::FindDocument());
    EXPECT_EQ(next->IsSpecified(), GetParam() == Closing::Open);
    EXPECT_EQ(Title(*next), GetParam() == Closing::Open ? "Other.tnc" : "untitled");
    EXPECT_FALSE(next->IsModified());
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingAnUntitledDocument,
                         ::testing::Values(Closing::Quit, Closing::Close, Closing::New, Closing::Open),
                         [](const ::testing::TestParamInfo<Closing>& param) {
                             return std::string(NameOf(param.param));
                         });

// A template whose devices are not on the network, changed, closed: answered Save, the save that keeps it is the
// template sheet's (a configuration cannot name its devices), and once it saved the template, the quit, close, new or
// open goes on.
TEST_P(ClosingAnUntitledDocument, ThatIsATemplateWithoutItsDevicesKeepsItAsATemplate) {
    app = std::make_unique<CRoutaApp>();
    app->SetStartUp(false);
    app->SetDocumentMaker(&MakeDocument);
    const std::string other = home() + "/Other.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(other.c_str()));
    for (std::uint64_t guid : {tarn_test::kGuidA, tarn_test::kGuidB}) net().bus().setPresent(guid, false);
    net().resetBus();
    pump();
    FSSpec otherSpec = SpecOf(other);
    auto* document = new CRoutaDoc(app.get(), &otherSpec, true, false);
    document->SetModified(true);
    ASSERT_FALSE(document->IsSpecified());

    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::button(0));  // save the changes
    platform::answerer::queue(platform::Answer::file(home() + "/Kept.tnx"));
    CloseBy(GetParam(), *app, *document, otherSpec);

    EXPECT_NE(fileText(home() + "/Kept.tnx").find("GUID=\"ffffffffffffff\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home() + "/Kept.tnc"));
    EXPECT_EQ(platform::answerer::pending(), 0u);
    EXPECT_EQ(app->GetState() == programState_Quitting, GetParam() == Closing::Quit);
    const std::size_t left = GetParam() == Closing::New || GetParam() == Closing::Open ? 1 : 0;
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), left);
}

}  // namespace
}  // namespace document_test
