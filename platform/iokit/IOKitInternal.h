// Internal to the IOKit stand-in: how the pieces end the objects that the handle table gives back.
#pragma once

#include "CFRunLoop.h"
#include "IOObjectTable.h"

namespace iokitsim {

// Stops a notification's deliveries and ends what it listens to.
void endNotification(NotificationState& state);
// Closes a user-client connection.
void endConnection(ConnectionState& state);
// Ends whatever a handle's last release gave back.
void endRecord(Record& record);
// The run-loop source of the notification port with that number, retained for the caller; null when none.
CFRunLoopSourceRef copyNotificationPortSource(mach_port_t port);

}  // namespace iokitsim
