// The configuration reader's fuzz seeds reach the reader's guards that inputs of a configuration's size can reach:
// a fuzzing run starts from inputs that the depth and document-type guards refuse, so it explores around each of
// them from the first run. The size guard lies far beyond any fuzz input; the reader's own tests hold it.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "FuzzInputText.h"
#include "Reader.h"

namespace {

struct GuardSeed {
    const char* name;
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
                         ::testing::Values(GuardSeed{"DoctypeEntity", "guard-doctype-entity.xml", Reader::Error::DocumentType},
                                           GuardSeed{"TooDeep", "guard-too-deep.xml", Reader::Error::TooDeep}),
                         [](const auto& seed) { return std::string(seed.param.name); });

// The fuzzer reads each seed as the text it is, no longer: a run spends its time on inputs of a configuration's
// size, within the length the fuzzing command allows.
TEST(FuzzSeedText, EverySeedIsItsOwnTextAndBytesThatAreNotUtf8AreNoText) {
    constexpr qint64 kFuzzMaxLength = 65536;
    const QStringList seeds = QDir(QStringLiteral(TARN_READER_FUZZ_CORPUS)).entryList(QDir::Files);
    ASSERT_FALSE(seeds.isEmpty());
    for (const QString& seed : seeds) {
        const QByteArray bytes = seedBytes(seed.toLatin1().constData());
        EXPECT_LE(bytes.size(), kFuzzMaxLength) << seed.toStdString();
        const std::optional<QString> text = fuzz_input::configurationTextOf(bytes);
        ASSERT_TRUE(text.has_value()) << seed.toStdString();
        EXPECT_EQ(text->toUtf8(), bytes) << seed.toStdString();
    }
    Reader reader;
    EXPECT_TRUE(reader.read(*fuzz_input::configurationTextOf(seedBytes("configuration.xml"))));
    EXPECT_FALSE(fuzz_input::configurationTextOf(QByteArray("<a>\xE9</a>")).has_value());
}

}  // namespace
