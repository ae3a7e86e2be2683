// The connection panels' common view base.
#include "CConnectionView.h"

#include "LCommander.h"

void CConnectionView::PostCommand(long command, void* param) {
    if (LCommander* target = LCommander::GetTarget()) target->ProcessCommand(static_cast<CommandT>(command), param);
}
