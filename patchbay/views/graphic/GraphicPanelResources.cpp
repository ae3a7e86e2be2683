#include "GraphicPanelResources.h"

#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnResources.h"

bool RegisterGraphicPanelResources() {
    // The menu's own item removes the whole cable; the panel appends the cable's pairs after it.
    return TarnRegisterMenu(static_cast<SInt16>(PatchbayResourceIdsFor(langEnglish).rMENU_Disconnect), "Cable",
                            {"Disconnect"});
}
