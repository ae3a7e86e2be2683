// Configuration files come from users, other applications and other machines: whatever they hold, the reader
// answers with a clear error and an empty tree, and never crashes, hangs or exhausts memory.
#include <string>

#include <gtest/gtest.h>

#include "DeviceMetadataHelper.h"
#include "FakeNetwork.h"
#include "GuardedXmlParser.h"
#include "Reader.h"
#include "TarnConfigurationRead.h"
#include "TarnNetworkRead.h"
#include "Writer.h"

using namespace tarn_test;

namespace {

// Feeds the reader texts it must refuse and checks the error, the message and the tree left
// behind. A table pairs a function that makes the text with the expected Reader::Error, and one
// parameterised test reads them all. Separate tests hold the depth and size limits of
// GuardedXmlParser, the trace of a parse failure, and the empty masks that broken device metadata
// yields. nested puts its elements inside three outer ones, so the document is three levels deeper
// than the number passed. Output is captured around most reads, since the reader traces to
// standard output.
std::string nested(int depth) {
    std::string text = "<TarnConfiguration><IEEE1394Network><IEEE1394Bus>";
    for (int i = 0; i < depth; ++i) text += "<x>";
    for (int i = 0; i < depth; ++i) text += "</x>";
    return text + "</IEEE1394Bus></IEEE1394Network><HALs/></TarnConfiguration>";
}

// Uses the real Writer, so the cut-off cases break a document as it is actually saved. One
// connection, from the device's output to the computer's input, gives it plugs and a link.
std::string writtenConfiguration() {
    FakeBusManager bus;
    FakeDevice& device = bus.addDevice(0x10);
    connect(device.addPlug(false, VelmorTarn::kPlugTypeAudio), bus.computer->addPlug(true, 0));
    Writer writer;
    writer.setBusMgrs({&bus});
    QString text;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns a string.
    EXPECT_TRUE(writer.write(text));
    return text.toStdString();
}

// Each entity from c to f repeats the one before it ten times, so a single &f; stands for ten
// thousand copies of b, which is millions of characters. The table expects DocumentType, so the
// refusal must come from the declaration and not from the size after expansion.
const std::string kLaughs =
    R"(<?xml version="1.0"?><!DOCTYPE TarnConfiguration [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">)"
    R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
    R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
    R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">]>)"
    R"(<TarnConfiguration><IEEE1394Network><IEEE1394Bus busName="&f;"/></IEEE1394Network><HALs/>)"
    R"(</TarnConfiguration>)";

// The text is made when the case runs: some cases are large, and every test process would otherwise build all.
struct MalformedCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    std::string (*text)();
    Reader::Error error;
};

// Prints the name alone; the text would have to be made again and can be huge.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, GivesAClearErrorAndAnEmptyTree) {
    Reader reader;
    ::testing::internal::CaptureStdout();
    // The text is made inside the capture too, so whatever its maker prints ends up in the trace.
    // That is why the trace is searched below and not compared whole.
    const bool result = reader.read(QString::fromStdString(GetParam().text()));
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(result);
    EXPECT_EQ(reader.getError(), GetParam().error);
    EXPECT_FALSE(reader.getErrorMessage().isEmpty());
    // After a refusal the configuration and its network must still exist, since callers follow
    // these pointers without a check; only their contents are empty.
    EXPECT_TRUE(reader.getConfiguration()->m_network->m_busManagers.empty());
    EXPECT_TRUE(reader.getConfiguration()->m_plugMap.empty());
    EXPECT_NE(trace.find("Reader::read()"), std::string::npos);
}

// The binary case passes its length of 16, because the literal holds zero bytes that would
// otherwise end it. The cut cases write the configuration twice and apply a position from one text
// to the other, which works because generated ids differ in value but not in length. Huge is well
// formed, so its length is what gets it refused. A schema version of " 1" is refused as well: the
// blank is not trimmed away.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedInput,
    ::testing::Values(
        MalformedCase{"Empty", [] { return std::string(""); }, Reader::Error::NotXML},
        MalformedCase{"WhiteSpaceOnly", [] { return std::string(" \n\t "); }, Reader::Error::NotXML},
        MalformedCase{"PlainText", [] { return std::string("mainsave.tnc: not a configuration"); }, Reader::Error::NotXML},
        MalformedCase{"Binary", [] { return std::string(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); }, Reader::Error::NotXML},
        MalformedCase{"CutInHalf", [] { return std::string(writtenConfiguration().substr(0, writtenConfiguration().size() / 2)); }, Reader::Error::NotXML},
        MalformedCase{"CutBeforeTheLastTag", [] { return std::string(writtenConfiguration().substr(0, writtenConfiguration().rfind("</"))); }, Reader::Error::NotXML},
        MalformedCase{"MismatchedTags", [] { return std::string("<TarnConfiguration><HALs></IEEE1394Network></TarnConfiguration>"); }, Reader::Error::NotXML},
        MalformedCase{"TwoRoots", [] { return std::string("<TarnConfiguration/><TarnConfiguration/>"); }, Reader::Error::NotXML},
        MalformedCase{"ControlCharacter", [] { return std::string("<TarnConfiguration busName=\"\x01\"/>"); }, Reader::Error::NotXML},
        MalformedCase{"UndeclaredEntity", [] { return std::string("<TarnConfiguration>&nbsp;</TarnConfiguration>"); }, Reader::Error::NotXML},
        MalformedCase{"EntityExpansion", [] { return std::string(kLaughs); }, Reader::Error::DocumentType},
        MalformedCase{"ExternalEntity", [] { return std::string(R"(<!DOCTYPE TarnConfiguration [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
                      R"(<TarnConfiguration>&x;</TarnConfiguration>)"); }, Reader::Error::DocumentType},
        MalformedCase{"PlainDoctype", [] { return std::string("<!DOCTYPE TarnConfiguration><TarnConfiguration/>"); }, Reader::Error::DocumentType},
        MalformedCase{"DeeplyNested", [] { return std::string(nested(100000)); }, Reader::Error::TooDeep},
        MalformedCase{"JustTooDeep", [] { return std::string(nested(GuardedXmlParser::kMaxDepth)); }, Reader::Error::TooDeep},
        MalformedCase{"Huge", [] { return std::string("<TarnConfiguration>" + std::string(GuardedXmlParser::kMaxCharacters, ' ') +
                          "</TarnConfiguration>"); }, Reader::Error::TooLarge},
        MalformedCase{"NewerSchema", [] { return std::string(R"(<TarnConfiguration schemaVersion="2"><IEEE1394Network><IEEE1394Bus/>)"
                                     R"(</IEEE1394Network><HALs/></TarnConfiguration>)"); }, Reader::Error::UnsupportedVersion},
        MalformedCase{"SchemaVersionWithBlanks", [] { return std::string(R"(<TarnConfiguration schemaVersion=" 1"><IEEE1394Network><IEEE1394Bus/>)"
                      R"(</IEEE1394Network><HALs/></TarnConfiguration>)"); }, Reader::Error::UnsupportedVersion}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace

TEST(MalformedInputLimits, NestingWithinTheLimitIsRead) {
    Reader reader;
    // Three outer elements and kMaxDepth - 3 inner ones make exactly kMaxDepth levels, the deepest
    // document that is still read. The unknown x elements do not make the read fail, and the bus
    // around them is still counted.
    EXPECT_TRUE(reader.read(QString::fromStdString(nested(GuardedXmlParser::kMaxDepth - 3))));
    EXPECT_EQ(reader.getConfiguration()->m_network->m_busManagers.size(), 1u);
}

// The guard judges the length alone, before any parsing: text of exactly the limit goes on to the parser (which
// refuses this one as no XML), one character more is refused as too large.
TEST(MalformedInputLimits, TheSizeLimitIsExact) {
    QString text = QStringLiteral("x");
    // One x and kMaxCharacters - 1 blanks: exactly the limit. The append further down makes it one
    // more.
    text.append(QString(GuardedXmlParser::kMaxCharacters - 1, QLatin1Char(' ')));
    ::testing::internal::CaptureStdout();
    Reader atTheLimit;
    EXPECT_FALSE(atTheLimit.read(text));
    EXPECT_EQ(atTheLimit.getError(), Reader::Error::NotXML);
    text.append(QLatin1Char(' '));
    // A second reader, so the error seen cannot be left over from the first read.
    Reader beyond;
    EXPECT_FALSE(beyond.read(text));
    EXPECT_EQ(beyond.getError(), Reader::Error::TooLarge);
    ::testing::internal::GetCapturedStdout();
}

TEST(MalformedInputLimits, AParseFailurePrintsTheParsersMessageLineAndColumn) {
    Reader reader;
    ::testing::internal::CaptureStdout();
    reader.read(QStringLiteral("<TarnConfiguration>\n<HALs>\n</TarnConfiguration>"));
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("Reader::read(). Error setting DOM doc content.\nError msg: "), std::string::npos);
    // The message text and the column number stay open, since they are the parser's own; a failure
    // prints the whole trace to show them.
    EXPECT_NE(trace.find(", line 3, column "), std::string::npos) << trace;
}

TEST(MalformedInputLimits, HostileDeviceMetadataYieldsEmptyMasks) {
    ::testing::internal::CaptureStdout();  // the items are traced in full
    FakeDevice device(0x10);
    // The count constructor puts real zero bytes into the string, and XML allows none, however the
    // surrounding tags look.
    device.addMetadata("<tCMS>" + std::string(100000, '\0') + "</tCMS>", DeviceMetadataHelper::metadataInfo());
    DeviceMetadataHelper first(&device);
    first.populateFromDeviceMetadata();
    EXPECT_EQ(first.getSelInputChannels(), "");

    FakeDevice deep(0x11);
    std::string text;
    // A thousand start tags and no end tag: the text is both deep and not well formed. Only the
    // outcome is checked, not which of the two stops the parser.
    for (int i = 0; i < 1000; ++i) text += "<selInputChannels>";
    deep.addMetadata(text, DeviceMetadataHelper::metadataInfo());
    // Works on its own device, so the item with the zero bytes plays no part in this result.
    DeviceMetadataHelper second(&deep);
    second.populateFromDeviceMetadata();
    EXPECT_EQ(second.getSelInputChannels(), "");
    EXPECT_EQ(second.getSelOutputChannels(), "");
    ::testing::internal::GetCapturedStdout();
}
