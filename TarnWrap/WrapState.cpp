/*
 * Keeps one state object, reached through wrapState().
 */
#include "WrapState.h"

#include "TarnWrap.h"

const std::string g_strDisableChanSelectionControls("DisableChanSelectionControls");

bool c_bPersistenceEnabled = true;

namespace {
// Static initialisers in other files may run before this is built.
WrapState g_wrapState;
}  // namespace

WrapState& wrapState() { return g_wrapState; }
