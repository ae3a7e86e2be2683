// An opaque metadata item: a fixed description and a byte string.
#pragma once

#include "ITarnOpaqueMetadata.h"

// Pairs an immutable description with replaceable bytes. An item starts without data; setData
// swaps in the whole byte string, and a different description needs a new item.
class TarnOpaqueMetadata : public VelmorTarn::ITarnOpaqueMetadata {
public:
    explicit TarnOpaqueMetadata(const MetadataInfo& info) : m_info(info) {}
    // Kept for clone(), which copies through it.
    TarnOpaqueMetadata(const TarnOpaqueMetadata& other) = default;
    // Assignment could not replace the const m_info.
    TarnOpaqueMetadata& operator=(const TarnOpaqueMetadata&) = delete;

    VelmorTarn::ITarnOpaqueMetadata* clone() const override;
    void setData(const std::vector<unsigned char>& data) override;
    void getData(std::vector<unsigned char>& data) const override;
    bool isPersistent() const override;
    QUuid getDataTypeId() const override;
    QUuid getCreatorId() const override;
    QUuid getClsId() const override;
    void getDataAsString(QString& text) const override;
    void getDataAsXML(QString& text) const override;

private:
    const MetadataInfo m_info;
    std::vector<unsigned char> m_data;
};
