// Two texts of the same document compare equal once the ids the file links its own elements by are numbered in
// order of appearance and its links put in one order; a text that links them otherwise, or differs anywhere else,
// does not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ComparableContent.h"

namespace {

constexpr const char* kDevice =
    R"(<D t="{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"/><H id="{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"/>)"
    R"(<P e="{00000000-0000-0000-0000-00000000000a}" r="96000"/>)";

TEST(ComparableContent, IdsAreNumberedInOrderOfFirstAppearanceWhateverTheirCase) {
    EXPECT_EQ(WithIdsNumbered(kDevice), R"(<D t="{0}"/><H id="{0}"/><P e="{1}" r="96000"/>)");
}

TEST(ComparableContent, TheSameDocumentWithOtherIdsComparesEqualAndAnotherDoesNot) {
    const std::string same =
        R"(<D t="{11111111-2222-3333-4444-555555555555}"/><H id="{11111111-2222-3333-4444-555555555555}"/>)"
        R"(<P e="{99999999-8888-7777-6666-555555555555}" r="96000"/>)";
    const std::string otherLink =
        R"(<D t="{11111111-2222-3333-4444-555555555555}"/><H id="{99999999-8888-7777-6666-555555555555}"/>)"
        R"(<P e="{99999999-8888-7777-6666-555555555555}" r="96000"/>)";
    const std::string otherRate =
        R"(<D t="{11111111-2222-3333-4444-555555555555}"/><H id="{11111111-2222-3333-4444-555555555555}"/>)"
        R"(<P e="{99999999-8888-7777-6666-555555555555}" r="48000"/>)";
    EXPECT_EQ(WithIdsNumbered(same), WithIdsNumbered(kDevice));
    EXPECT_NE(WithIdsNumbered(otherLink), WithIdsNumbered(kDevice));
    EXPECT_NE(WithIdsNumbered(otherRate), WithIdsNumbered(kDevice));
}

TEST(ComparableContent, TextThatIsNoIdIsKept) {
    for (const std::string text : {"{}", "{6ba7b810-9dad-11d1-80b4-00c04fd430c}", "{6ba7b810x9dad-11d1-80b4-00c04fd430c8}",
                                   "{6ba7b810-9dad-11d1-80b4-00c04fd430cg}", "GUID=\"4c7e150000000001\"", "{6ba7b810"}) {
        EXPECT_EQ(WithIdsNumbered(text), text);
    }
}


TEST(ComparableContent, LinksListedInAnotherOrderAgreeAndOtherLinksDoNot) {
    const std::string links = "<Network>\n  <Patch s=\"{1}\" d=\"{2}\" />\n  <Patch s=\"{0}\" d=\"{3}\" />\n</Network>";
    const std::string reordered =
        "<Network>\n  <Patch s=\"{0}\" d=\"{3}\" />\n  <Patch s=\"{1}\" d=\"{2}\" />\n</Network>";
    const std::string other = "<Network>\n  <Patch s=\"{0}\" d=\"{2}\" />\n  <Patch s=\"{1}\" d=\"{3}\" />\n</Network>";
    EXPECT_EQ(WithLinksSorted(links), WithLinksSorted(reordered));
    EXPECT_EQ(WithLinksSorted(reordered), reordered);
    EXPECT_NE(WithLinksSorted(other), WithLinksSorted(links));
    // Only links move, and only among the links next to each other.
    const std::string apart = "  <Patch s=\"{1}\" />\n<Rate/>\n  <Patch s=\"{0}\" />\n";
    EXPECT_EQ(WithLinksSorted(apart), apart);
}

// The computer (its plugs described as the streaming driver's) clocking two devices on two word-clock outputs, and a
// device clocking a third on one of its two.
std::string Clocking(const char* computerFirst, const char* computerSecond, const char* deviceFirst,
                     const char* deviceSecond) {
    return std::string(R"(<TarnPC>
  <TarnDevicePlug uniqueStreamEndpointID="{1}" plugName="Clock Out1" plugType="clock" direction="out" >
    <TarnPCPlug driverPlugID="{2}" />
  </TarnDevicePlug>
  <TarnDevicePlug uniqueStreamEndpointID="{3}" plugName="Clock Out2" plugType="clock" direction="out" >
    <TarnPCPlug driverPlugID="{4}" />
  </TarnDevicePlug>
</TarnPC>
<TarnTransporter>
  <TarnDevicePlug uniqueStreamEndpointID="{5}" plugName="Clock Out1" plugType="clock" direction="out" >
    <TarnTransporterPlug nodeAppPlugID="{6}" />
  </TarnDevicePlug>
  <TarnDevicePlug uniqueStreamEndpointID="{7}" plugName="Clock Out2" plugType="clock" direction="out" >
    <TarnTransporterPlug nodeAppPlugID="{8}" />
  </TarnDevicePlug>
</TarnTransporter>
<Connections>
    <Patch srcEndPointLocator="{1}" destEndPointLocator=")") +
           computerFirst + R"(" />
    <Patch srcEndPointLocator="{3}" destEndPointLocator=")" + computerSecond + R"(" />
    <Patch srcEndPointLocator="{5}" destEndPointLocator=")" + deviceFirst + R"(" />
    <Patch srcEndPointLocator="{7}" destEndPointLocator=")" + deviceSecond + R"(" />
</Connections>
)";
}

std::string Comparable(const std::string& numbered) {
    return WithLinksSorted(WithComputerClockOutputsAlike(numbered));
}

TEST(ComparableContent, WhichWordClockOutputOfTheComputersClocksWhichDeviceDoesNotTellTwoDocumentsApart) {
    const std::string joined = Clocking("{20}", "{21}", "{22}", "{23}");
    // A load made the computer's outputs anew, in another order: the same devices are clocked.
    EXPECT_EQ(Comparable(Clocking("{21}", "{20}", "{22}", "{23}")), Comparable(joined));
    // A device's outputs are its own: which feeds which is the person's choice.
    EXPECT_NE(Comparable(Clocking("{20}", "{21}", "{23}", "{22}")), Comparable(joined));
    // The computer clocking another device is another document.
    EXPECT_NE(Comparable(Clocking("{20}", "{24}", "{22}", "{23}")), Comparable(joined));
    // Nothing but the computer's clock links' sources changes.
    const std::string alike = WithComputerClockOutputsAlike(joined);
    EXPECT_EQ(alike.find(R"(srcEndPointLocator="{1}")"), std::string::npos);
    EXPECT_EQ(alike.find(R"(srcEndPointLocator="{3}")"), std::string::npos);
    EXPECT_NE(alike.find(R"(srcEndPointLocator="{5}")"), std::string::npos);
    EXPECT_EQ(alike.size() - joined.size(), 2 * (std::strlen(R"("{computer's clock output}")") - 5));
}

}  // namespace
