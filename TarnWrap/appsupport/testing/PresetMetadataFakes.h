// Metadata items and a container that tests attach to a fake bus manager, so that the preset metadata helper and
// its users read, and rewrite, a preset that a test chose.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QUuid>

#include "ITarnOpaqueMetadata.h"
#include "ITarnOpaqueMetadataContainer.h"

namespace tarn_test {

// Keeps metadata in memory as byte strings, each tagged with a creator id. Items enter through add
// or addMetadata and belong to the container, whose getData hands out bare pointers to them, not
// copies. A setData through such a pointer therefore changes the text a test reads back from
// items.
class MetadataItem : public VelmorTarn::ITarnOpaqueMetadata {
public:
    MetadataItem(std::string bytes, QUuid creator) : text(std::move(bytes)), m_creator(creator) {}
    ITarnOpaqueMetadata* clone() const override { return new MetadataItem(text, m_creator); }
    void setData(const std::vector<unsigned char>& data) override { text.assign(data.begin(), data.end()); }
    void getData(std::vector<unsigned char>& data) const override { data.assign(text.begin(), text.end()); }
    bool isPersistent() const override { return true; }
    QUuid getDataTypeId() const override { return {}; }
    QUuid getCreatorId() const override { return m_creator; }
    QUuid getClsId() const override { return {}; }
    // The conversion stops at the first zero byte and makes one character of each byte, so a
    // two-byte UTF-8 letter comes out as two; getData gives the bytes whole.
    void getDataAsString(QString& out) const override { out = QString::fromLatin1(text.c_str()); }
    void getDataAsXML(QString&) const override {}

    std::string text;

private:
    QUuid m_creator;
};

class MetadataContainer : public VelmorTarn::ITarnOpaqueMetadataContainer {
public:
    void addMetadata(const std::vector<unsigned char>& data,
                     const VelmorTarn::ITarnOpaqueMetadata::MetadataInfo& info) override {
        items.push_back(std::make_unique<MetadataItem>(std::string(data.begin(), data.end()), info.m_creatorId));
    }
    void getData(std::vector<VelmorTarn::ITarnOpaqueMetadata*>& out,
                 const VelmorTarn::ITarnOpaqueMetadata::MetadataInfo& filter) override {
        for (const auto& item : items) {
            // A null creator in the filter matches every item. Matches are appended, so what out
            // already held stays.
            if (filter.m_creatorId.isNull() || item->getCreatorId() == filter.m_creatorId) out.push_back(item.get());
        }
    }
    // Attaches an item with that document.
    MetadataItem& add(const std::string& document, QUuid creator) {
        items.push_back(std::make_unique<MetadataItem>(document, creator));
        return *items.back();
    }

    // Held by pointer so that references from add and pointers from getData survive the vector's
    // growth.
    std::vector<std::unique_ptr<MetadataItem>> items;
};

}  // namespace tarn_test
