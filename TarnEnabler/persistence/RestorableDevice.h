// What the restorer asks of the enabler's device-transporter class, the live devices that hold their own
// output isochronous channels: normally starting the output allocates the channels and stopping it with no
// output connection left releases them. While the restorer remakes a whole bus's connections it stops and
// starts the devices many times; with automatic allocation off the channels held stay where they are, so the
// channel numbers already handed to the computer's plugs remain valid.
#pragma once

class RestorableDevice {
public:
    virtual ~RestorableDevice() = default;
    // On (the normal state): output start and stop allocate and release the channels. Off: they leave them.
    virtual void setAutoAllocateIsochChannels(bool enabled) = 0;
};
