// Layouts of the node attribute, plug attribute and node addition dialogs, with their listener lists.
#pragma once

// Registers them with the framework's reanimator under this system's layout ids.
void RegisterAttributeDialogLayouts();
