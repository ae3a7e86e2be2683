// The layouts of the list windows and panels, registered with the reanimator by id.
#pragma once

void RegisterListLayouts();
