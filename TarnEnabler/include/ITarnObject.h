// The common root of the device-model interfaces (bus manager, device, plug): an object id, a change subject
// and the opaque metadata container that applications attach to the object. Other deliverables reach these
// objects only through virtual calls, so the order of the operations below is fixed.
#pragma once

#include <string>

namespace VelmorTarn {

class Subject;
class ITarnOpaqueMetadataContainer;

class ITarnObject {
public:
    virtual ~ITarnObject() = default;

    // The object id as braced UUID text.
    virtual std::string getID() = 0;
    // The object's change subject; never null.
    virtual Subject* getSubject() = 0;
    // The container the object owns, or null after detachMetadataContainer.
    virtual ITarnOpaqueMetadataContainer* getMetadataContainer() = 0;
    // Hands the container to the caller, who owns it from then on; the object keeps none.
    virtual ITarnOpaqueMetadataContainer* detachMetadataContainer() = 0;
    // Null changes nothing; otherwise the held container is deleted and the given one is owned.
    virtual void setMetadataContainer(ITarnOpaqueMetadataContainer* container) = 0;
};

}  // namespace VelmorTarn
