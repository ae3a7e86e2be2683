#include "LivePlugIndex.h"

#include <algorithm>
#include <utility>

#include "ITarnDevice.h"
#include "ITarnPlug.h"

LivePlugIndex::LivePlugIndex(std::vector<VelmorTarn::ITarnPlug*> plugs) : m_plugs(std::move(plugs)) {
    // Plugs of one device follow each other in the list: the device is asked once for its run of plugs.
    VelmorTarn::ITarnDevice* device = nullptr;
    Positions* bucket = nullptr;
    bool streamingDriver = false;
    for (std::size_t position = 0; position < m_plugs.size(); ++position) {
        VelmorTarn::ITarnDevice* parent = m_plugs[position]->getParentDevice();
        // A plug without a device stands for no read plug.
        if (parent == nullptr) continue;
        if (parent != device || bucket == nullptr) {
            device = parent;
            streamingDriver = parent->isStreamingDriver();
            try {
                bucket = &m_byGuid[parent->getGUID()];
            } catch (...) {
                bucket = &m_guidUnknown;
            }
        }
        bucket->push_back(position);
        if (streamingDriver) m_streamingDriver.push_back(position);
    }
}

void LivePlugIndex::forget(VelmorTarn::ITarnPlug* plug) {
    std::replace(m_plugs.begin(), m_plugs.end(), plug, static_cast<VelmorTarn::ITarnPlug*>(nullptr));
}
