/*
 * Holds a byte string beside a description that stays fixed from construction, and renders the
 * bytes as text or as a tagged element. The XML form is built on the string form, so both end at
 * the first zero byte, while getData returns every byte.
 */
#include "TarnOpaqueMetadata.h"

#include <algorithm>

#include "TarnObjectsSchema.h"
#include "TarnTrace.h"

// The copy has its own bytes, and the caller owns it.
VelmorTarn::ITarnOpaqueMetadata* TarnOpaqueMetadata::clone() const { return new TarnOpaqueMetadata(*this); }

void TarnOpaqueMetadata::setData(const std::vector<unsigned char>& data) { m_data = data; }

void TarnOpaqueMetadata::getData(std::vector<unsigned char>& data) const { data = m_data; }

bool TarnOpaqueMetadata::isPersistent() const { return m_info.m_isPersistent; }

QUuid TarnOpaqueMetadata::getDataTypeId() const { return m_info.m_dataTypeId; }

QUuid TarnOpaqueMetadata::getCreatorId() const { return m_info.m_creatorId; }

QUuid TarnOpaqueMetadata::getClsId() const { return m_info.m_clsId; }

void TarnOpaqueMetadata::getDataAsString(QString& text) const {
    // Without a zero byte the whole array is used. The bytes 'a', 'b', 0, 'c' give "ab".
    const auto end = std::find(m_data.begin(), m_data.end(), 0);
    const QString value = QString::fromLatin1(reinterpret_cast<const char*>(m_data.data()), end - m_data.begin());
    TarnTrace("TarnOpaqueMetadata::getDataAsString(): assigning value to out param, value is %s\n",
              value.toStdString().c_str());
    text = value;
}

void TarnOpaqueMetadata::getDataAsXML(QString& text) const {
    using namespace TarnObjectsSchema;
    QString value;
    getDataAsString(value);
    text = g_strTagMetadataOpen + g_strCDATAOpen + value + g_strCDATAClose + g_strTagMetadataClose;
}
