#include "GraphicPanelLayouts.h"

#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnResources.h"
#include "UPPobFormat.h"

void WriteGraphicPanel(PPobLayout& layout, ClassIDT classID, const SPaneInfo& pane, const SViewInfo& view) {
    LStream& s = layout.Object(classID);
    WritePaneInfo(s, pane);
    WriteViewInfo(s, view);
    layout.BeginSubs();
    for (PaneIDT strip = 10; strip <= 13; ++strip) {
        SPaneInfo info;
        info.paneID = strip;
        info.width = 1;
        info.height = 1;
        layout.Pane(info);
    }
    layout.EndSubs();
}

bool RegisterGraphicPanelResources() {
    // The menu's own item removes the whole cable; the panel appends the cable's pairs after it.
    return TarnRegisterMenu(static_cast<SInt16>(PatchbayResourceIdsFor(langEnglish).rMENU_Disconnect), "Cable",
                            {"Disconnect"});
}
