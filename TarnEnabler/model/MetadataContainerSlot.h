// The metadata container a model object owns (bus manager, device, plug). Handing in a new container deletes the
// old one; null, or the container already held, changes nothing.
#pragma once

#include "ITarnOpaqueMetadataContainer.h"

namespace tarn_model {

inline void replaceMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer*& slot,
                                     VelmorTarn::ITarnOpaqueMetadataContainer* incoming) {
    if (incoming == nullptr || incoming == slot) return;
    delete slot;
    slot = incoming;
}

}  // namespace tarn_model
