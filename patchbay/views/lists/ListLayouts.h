// The layouts of the list windows and panels and of the bandwidth dialog (with its colour table), registered by
// id.
#pragma once

void RegisterListLayouts();
