#include "PatchbayPictures.h"

#include <QtGlobal>

#include "PatchbayResourceIds.h"
#include "TarnQuickDraw.h"

// The compiled-in images live in a static library, so their registration with Qt is asked for by name.
static void InitPatchbayImages() { Q_INIT_RESOURCE(patchbay); }

bool RegisterPatchbayPictures() {
    InitPatchbayImages();
    return TarnQDRegisterPicture(PICT_SplashFirst, ":/patchbay/pict130.png") == noErr &&
           TarnQDRegisterPicture(PICT_SplashLast, ":/patchbay/pict131.png") == noErr;
}
