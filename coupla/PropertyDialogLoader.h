// What a device item asks of the property dialogs: the dialog lives in a GUI plug-in that the item loads through
// the Devices menu's plug-in manager on first use and keeps in its m_guiPlugin for as long as it lives.
#pragma once

#include <QString>

class ConnectionMenuDeviceListItem;

// "Properties": shows the item's dialog, loading its plug-in first when the item holds none.
void openPropertyDialog(ConnectionMenuDeviceListItem& item);
// Captions the item's dialog when it holds one.
void setPropertyDialogCaption(ConnectionMenuDeviceListItem& item, const QString& caption);
// Gives the item's plug-in back when it holds one; the field is cleared first.
void releasePropertyDialog(ConnectionMenuDeviceListItem& item);
