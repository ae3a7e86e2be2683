// The configuration reader's fuzz seeds reach every guard of the reader: a fuzzing run starts from inputs that
// the size, depth and document-type guards refuse, so it explores around each of them from the first run.
#include <QFile>
#include <optional>

#include <gtest/gtest.h>

#include "FuzzInputText.h"
#include "Reader.h"

namespace {

struct GuardSeed {
    const char* file;
    Reader::Error error;
};

class FuzzSeed : public ::testing::TestWithParam<GuardSeed> {};

QByteArray seedBytes(const char* file) {
    QFile seed(QStringLiteral(TARN_READER_FUZZ_CORPUS "/") + QString::fromLatin1(file));
    EXPECT_TRUE(seed.open(QIODevice::ReadOnly)) << file;
    return seed.readAll();
}

TEST_P(FuzzSeed, ReachesItsGuard) {
    const std::optional<QString> text = fuzz_input::configurationTextOf(seedBytes(GetParam().file));
    ASSERT_TRUE(text.has_value());
    Reader reader;
    EXPECT_FALSE(reader.read(*text));
    EXPECT_EQ(reader.getError(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Guards, FuzzSeed,
                         ::testing::Values(GuardSeed{"guard-doctype-entity.xml", Reader::Error::DocumentType},
                                           GuardSeed{"guard-too-deep.xml", Reader::Error::TooDeep},
                                           GuardSeed{"guard-beyond-size-limit.xml", Reader::Error::TooLarge}));

TEST(FuzzSeedText, TheSizeMarkerAloneIsAnOrdinaryCommentAndBytesThatAreNotUtf8AreNoText) {
    const QByteArray configuration = seedBytes("configuration.xml");
    const std::optional<QString> text = fuzz_input::configurationTextOf(configuration);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), configuration.size());
    Reader reader;
    EXPECT_TRUE(reader.read(*text));
    EXPECT_FALSE(fuzz_input::configurationTextOf(QByteArray("<a>\xE9</a>")).has_value());
}

}  // namespace
