#include "Backend.h"

#include "IOObjectTable.h"
#include "RemoteLink.h"

namespace iokitsim {

std::shared_ptr<Backend> Backend::current() {
    // A process is on the shared studio or not for its whole life: the link is made (or not) once.
    static const std::shared_ptr<Backend> shared =
        RemoteLink::instance() != nullptr ? remoteBackend(*RemoteLink::instance()) : nullptr;
    return shared ? shared : localBackend(activeNetwork());
}

fwsim::EntryId Backend::live(io_object_t handle) const {
    if (!present()) return fwsim::kNoEntry;
    const fwsim::EntryId entry = ObjectTable::instance().entryOf(handle);
    return entry != fwsim::kNoEntry && exists(entry) ? entry : fwsim::kNoEntry;
}

}  // namespace iokitsim
