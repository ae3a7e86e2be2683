/*
 * Checks single opaque metadata items and the container that stores them. Items go in as bytes
 * plus a MetadataInfo record, and come out through getData, which takes a second such record as
 * its filter. The helpers turn payloads into strings, so one comparison covers content, number and
 * order of the items found. The remaining tests work on a lone item: copying it, and rendering its
 * bytes as text and XML.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TarnOpaqueMetadata.h"
#include "TarnOpaqueMetadataContainer.h"

using VelmorTarn::ITarnOpaqueMetadata;
using Info = ITarnOpaqueMetadata::MetadataInfo;
using Bytes = std::vector<unsigned char>;

namespace {

const QUuid kCreatorA("{86e7bf21-8bcf-4021-a8b6-a45de36aded3}");
const QUuid kCreatorB("{6e634d65-49c2-44a0-8538-846f873d7894}");
const QUuid kTypeX("{00000001-0000-0000-0000-000000000001}");
const QUuid kTypeY("{00000002-0000-0000-0000-000000000002}");
const QUuid kClass1("{00000003-0000-0000-0000-000000000003}");

// A null id leaves that field open when the record is used as a filter, so the same helper builds
// both stored records and queries.
Info info(QUuid creator, QUuid type, QUuid cls = QUuid(), bool persistent = true) {
    Info result;
    result.m_isPersistent = persistent;
    result.m_creatorId = creator;
    result.m_dataTypeId = type;
    result.m_clsId = cls;
    return result;
}

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Builds the string from the full byte count, so a zero byte would survive here, unlike in
// getDataAsString.
std::string textOf(const ITarnOpaqueMetadata* item) {
    Bytes data;
    item->getData(data);
    return std::string(data.begin(), data.end());
}

std::vector<std::string> found(TarnOpaqueMetadataContainer& container, const Info& filter) {
    std::vector<ITarnOpaqueMetadata*> items;
    container.getData(items, filter);
    std::vector<std::string> texts;
    for (const ITarnOpaqueMetadata* item : items) texts.push_back(textOf(item));
    return texts;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(OpaqueMetadata, DefaultRecordIsPersistentWithNullIds) {
    const Info defaults;
    EXPECT_TRUE(defaults.m_isPersistent);
    EXPECT_TRUE(defaults.m_dataTypeId.isNull());
    EXPECT_TRUE(defaults.m_creatorId.isNull());
    EXPECT_TRUE(defaults.m_reservedId3.isNull());
    EXPECT_TRUE(defaults.m_clsId.isNull());
    EXPECT_TRUE(defaults.m_reservedId5.isNull());
}

TEST(OpaqueMetadata, ItemsAreFoundByCreatorDataTypeAndClass) {
    TarnOpaqueMetadataContainer container;
    container.addMetadata(bytes("a-x"), info(kCreatorA, kTypeX));
    container.addMetadata(bytes("a-y"), info(kCreatorA, kTypeY, kClass1));
    container.addMetadata(bytes("b-x"), info(kCreatorB, kTypeX));

    struct Case {
        const char* what;
        Info filter;
        Texts expected;
    };
    // Each non-null id narrows the result. For creator B with type X, "a-x" fails on the creator
    // and "a-y" on both ids, which leaves "b-x". The last row has ids that match "a-x" and still
    // finds nothing, because the persistence flag differs.
    const Case cases[] = {
        {"default filter: every persistent item", Info(), {"a-x", "a-y", "b-x"}},
        {"creator only", info(kCreatorA, QUuid()), {"a-x", "a-y"}},
        {"data type only", info(QUuid(), kTypeX), {"a-x", "b-x"}},
        {"creator and data type", info(kCreatorB, kTypeX), {"b-x"}},
        {"class", info(QUuid(), QUuid(), kClass1), {"a-y"}},
        {"no such pair", info(kCreatorB, kTypeY), {}},
        {"filter asking for non-persistent items", info(kCreatorA, kTypeX, QUuid(), false), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(container, c.filter), c.expected) << c.what;
}

TEST(OpaqueMetadata, NonPersistentItemsAreNeverFoundButAppearInTheStateText) {
    TarnOpaqueMetadataContainer container;
    container.addMetadata(bytes("kept"), info(kCreatorA, kTypeX));
    container.addMetadata(bytes("transient"), info(kCreatorA, kTypeX, QUuid(), false));
    EXPECT_EQ(found(container, Info()), Texts{"kept"});
    EXPECT_EQ(found(container, info(kCreatorA, kTypeX)), Texts{"kept"});

    QString xml;
    // The XML takes no filter, so it also shows the item that both queries above passed over, in
    // the order of adding.
    container.getDataAsXML(xml);
    EXPECT_EQ(xml, "<metadataContainer><metadata><![CDATA[kept]]></metadata>"
                   "<metadata><![CDATA[transient]]></metadata></metadataContainer>");
}

TEST(OpaqueMetadata, SameIdsTwiceKeepsBothFirstAddedFirst) {
    TarnOpaqueMetadataContainer container;
    container.addMetadata(bytes("first"), info(kCreatorA, kTypeX));
    container.addMetadata(bytes("second"), info(kCreatorA, kTypeX));
    // The extra parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    EXPECT_EQ(found(container, info(kCreatorA, kTypeX)), (Texts{"first", "second"}));
}

TEST(OpaqueMetadata, GetDataAppendsToTheCallersList) {
    TarnOpaqueMetadataContainer container;
    container.addMetadata(bytes("one"), info(kCreatorA, kTypeX));
    // This item is not in the container. It stands in the list beforehand to show that getData
    // neither clears nor reorders what the caller already has.
    TarnOpaqueMetadata other(info(kCreatorB, kTypeY));
    std::vector<ITarnOpaqueMetadata*> items{&other};
    container.getData(items, Info());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], &other);
    EXPECT_EQ(textOf(items[1]), "one");
}

TEST(OpaqueMetadata, ContainerKeepsItsOwnCopyOfTheBytes) {
    TarnOpaqueMetadataContainer container;
    Bytes data = bytes("abc");
    container.addMetadata(data, info(kCreatorA, kTypeX));
    // If the container referred to the caller's buffer, the lookup below would give "zbc".
    data[0] = 'z';
    EXPECT_EQ(found(container, Info()), Texts{"abc"});
}

TEST(OpaqueMetadata, CloneIsIndependent) {
    TarnOpaqueMetadata item(info(kCreatorA, kTypeX, kClass1));
    item.setData(bytes("original"));
    // The caller owns what clone returns, hence the unique_ptr.
    std::unique_ptr<ITarnOpaqueMetadata> copy(item.clone());
    copy->setData(bytes("changed"));
    EXPECT_EQ(textOf(&item), "original");
    EXPECT_EQ(textOf(copy.get()), "changed");
    EXPECT_EQ(copy->getCreatorId(), kCreatorA);
    EXPECT_EQ(copy->getDataTypeId(), kTypeX);
    EXPECT_EQ(copy->getClsId(), kClass1);
    EXPECT_TRUE(copy->isPersistent());
}

TEST(OpaqueMetadata, BytesAsTextStopAtTheFirstZeroAndAreLatin1) {
    // Braces are needed here: with parentheses around Info() this would declare a function.
    TarnOpaqueMetadata item{Info()};
    item.setData(Bytes{'P', 'r', 0xE9, 0, 'x'});
    QString text = "old";
    // getDataAsString also writes a trace line to standard output, which is captured so that its
    // start can be checked.
    testing::internal::CaptureStdout();
    item.getDataAsString(text);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, QString::fromLatin1("Pr\xe9"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; whatever follows "Pr" is left open.
    EXPECT_EQ(trace.rfind("TarnOpaqueMetadata::getDataAsString(): assigning value to out param, value is Pr", 0),
              0u);

    QString xml;
    item.getDataAsXML(xml);
    // The hex escape ends at "]", which is not a hex digit. The "x" after the zero byte is missing
    // from the XML too.
    EXPECT_EQ(xml, QString::fromLatin1("<metadata><![CDATA[Pr\xe9]]></metadata>"));

    TarnOpaqueMetadata empty{Info()};
    // The variable still holds the earlier text, so this shows that an item without bytes
    // overwrites it.
    empty.getDataAsString(text);
    EXPECT_EQ(text, "");
}
