// Every resource the patchbay registers before its first window: the message and string lists, the menu bar, the
// pictures and the layouts of its windows, panels, node boxes, lists and dialogs.
#pragma once

// False when the message lists, strings, menus or pictures could not be registered (the program cannot run without
// them); missing node-box pictures only draw as empty boxes and are reported on stderr.
bool RegisterRoutaResources();
