// Internal to the IOKit stand-in: how the pieces end the objects that the handle table gives back.
#pragma once

#include "IOObjectTable.h"

namespace iokitsim {

// Stops a notification's deliveries and removes its interest from the registry.
void endNotification(const NotificationState& state);
// Closes a user-client connection.
void endConnection(ConnectionState& state);
// Ends whatever a handle's last release gave back.
void endRecord(Record& record);

}  // namespace iokitsim
