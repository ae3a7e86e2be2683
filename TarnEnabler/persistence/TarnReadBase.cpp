/*
 * Allocates the metadata container on construction and reads metadata into it only while the
 * object still holds it.
 */
#include "TarnReadBase.h"

#include "MetadataReader.h"
#include "TarnOpaqueMetadataContainer.h"

TarnReadBase::TarnReadBase() : m_metadataContainer(new TarnOpaqueMetadataContainer) {}

TarnReadBase::~TarnReadBase() { delete m_metadataContainer; }

void TarnReadBase::populateMetadataContainer(const QDomElement& element) {
    if (m_metadataContainer == nullptr) return;
    MetadataReader(&element, m_metadataContainer).read();
}
