// Watches the IOKit services that match one dictionary: every service published (and every one present at the
// scan) goes to ServicePublished, every one terminated to ServiceTerminated, on the run loop given at
// construction.
#pragma once

#include "CFDictionary.h"
#include "CFRunLoop.h"
#include "IOKitLib.h"

class IOServiceClient {
public:
    // Takes over the matching dictionary and installs the publish and terminate notifications.
    IOServiceClient(CFRunLoopRef runLoop, CFDictionaryRef matching);
    virtual ~IOServiceClient();
    IOServiceClient(const IOServiceClient&) = delete;
    IOServiceClient& operator=(const IOServiceClient&) = delete;

    // Delivers the services present now, and arms the notifications.
    void ScanServices();

protected:
    virtual void ServicePublished(io_service_t service) = 0;
    virtual void ServiceTerminated(io_service_t service) = 0;

private:
    static void PublishedCallback(void* refcon, io_iterator_t iterator);
    static void TerminatedCallback(void* refcon, io_iterator_t iterator);
    void ServicesPublished(io_iterator_t iterator);
    void ServicesTerminated(io_iterator_t iterator);

    CFRunLoopRef m_runLoop = nullptr;
    CFRunLoopSourceRef m_source = nullptr;
    mach_port_t m_masterPort = MACH_PORT_NULL;
    IONotificationPortRef m_notifyPort = nullptr;
    io_iterator_t m_publishIterator = IO_OBJECT_NULL;
    io_iterator_t m_terminateIterator = IO_OBJECT_NULL;
    bool m_armed = false;
    CFDictionaryRef m_matching = nullptr;
};
