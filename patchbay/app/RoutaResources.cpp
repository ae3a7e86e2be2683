/*
 * Registers the program's resources in two stages. Messages, strings, pictures and menus come
 * first, and the first of them to fail ends the work with false; the dialogs, windows, node boxes
 * and lists follow only once those are in.
 */
#include "RoutaResources.h"

#include <cstdio>

#include "AttributeDialogLayouts.h"
#include "CSplashDlg.h"
#include "GraphicPanelResources.h"
#include "ListLayouts.h"
#include "MainWindowLayouts.h"
#include "NodeViewResources.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayPictures.h"
#include "RoutaMenus.h"

bool RegisterRoutaResources() {
    if (!RegisterPatchbayMessages() || !RegisterPatchbayStrings() || !RegisterPatchbayPictures() ||
        !RegisterRoutaMenus()) {
        return false;
    }
    RegisterPatchbayDialogs();
    RegisterSplashLayout();
    RegisterMainWindowLayouts();
    // A failure here leaves the result true, and the layouts after it are still registered.
    if (!RegisterNodeViewResources()) std::fprintf(stderr, "some pictures of the patchbay's node boxes are missing\n");
    RegisterNodeViewLayouts();
    RegisterGraphicPanelResources();
    RegisterAttributeDialogLayouts();
    RegisterListLayouts();
    return true;
}
