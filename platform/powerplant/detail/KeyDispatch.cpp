#include "detail/KeyDispatch.h"

#include <cstdlib>

#include "LWindow.h"
#include "UMouseTracking.h"

namespace detail {

bool DispatchKey(const EventRecord& keyEvent, LWindow* window) {
    LCommander* target = LCommander::GetTarget();
    if (target == nullptr) {
        target = window;
    }
    return target != nullptr && target->ProcessKeyPress(keyEvent);
}

void NoteClick(const EventRecord& event) {
    static UInt32 lastWhen = 0;
    static Point lastWhere = {0, 0};
    const bool close = event.when - lastWhen <= GetDblTime() && std::abs(event.where.h - lastWhere.h) <= 4 &&
                       std::abs(event.where.v - lastWhere.v) <= 4;
    LPane::sClickCount = close && LPane::sClickCount > 0 ? static_cast<SInt16>(LPane::sClickCount + 1) : 1;
    lastWhen = event.when;
    lastWhere = event.where;
}

}  // namespace detail
