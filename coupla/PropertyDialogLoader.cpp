// Until the GUI plug-ins exist, a device has no property dialog: "Properties" opens nothing.
#include "PropertyDialogLoader.h"

void openPropertyDialog(ConnectionMenuDeviceListItem&) {}
void setPropertyDialogCaption(ConnectionMenuDeviceListItem&, const QString&) {}
void releasePropertyDialog(ConnectionMenuDeviceListItem&) {}
