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
    if (target != nullptr && target->ProcessKeyPress(keyEvent)) {
        return true;
    }
    // Floating windows never become the target, so no key reaches them; Escape that the target's chain leaves
    // closes the front one when it has a close box, as a desktop's tool windows close with it. It goes through the
    // window's close command, as its close box does (a window that only hides then hides).
    LWindow* floater = LWindow::FetchTopFloater();
    if ((keyEvent.message & charCodeMask) == char_Escape && keyEvent.what == keyDown && floater != nullptr &&
        floater->HasAttribute(windAttr_CloseBox)) {
        return floater->ProcessCommand(cmd_Close, nullptr);
    }
    return false;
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
