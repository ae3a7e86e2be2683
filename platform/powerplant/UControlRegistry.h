// Registers the framework's own classes with the registrar under their class ids.
#pragma once

class UControlRegistry {
public:
    // Panes, views, windows, dialogs, controls, captions, text fields, multi-panel views.
    static void RegisterClasses();
};
