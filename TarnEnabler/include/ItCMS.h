// The connection-management service of the process, as clients see it: one object, reached through
// VelmorTarn::createtCMS and given back with VelmorTarn::releaseCMS.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

class CPlugInManager;

namespace VelmorTarn {

class ITarnBusManager;
class ITarnDevice;
class IApplicationProperties;

// A name a configuration gave a device that the device does not keep as the file gives it: it keeps fewer bytes of
// a name than the file's takes, up to its last whole character that fits (NicknameRegisters.h), or it keeps its own
// name (a device with no name register of the user's, a test node; one that did not take the name).
struct ShortenedNickname {
    UInt64 guid = 0;     // the device's
    std::string given;   // the file's name (UTF-8)
    std::string kept;    // what the device keeps
};

class ItCMS {
public:
    virtual ~ItCMS() = default;
    // Copies the bus-manager list; an empty list is first filled by enumerating with the service's own
    // plug-in manager.
    virtual void getBusManagers(std::vector<ITarnBusManager*>& busManagers) = 0;
    // Makes the bus manager of the network (the caller owns it), returns it in busManagers and lists it.
    virtual void enumerateAndCreateBusManagers(CPlugInManager* plugInManager,
                                               std::vector<ITarnBusManager*>& busManagers) = 0;
    // The live network of every listed bus manager as configuration XML. Fails with 1021, leaving the text and
    // the network as they were, when the network cannot be written.
    virtual void getConfiguration(std::string& configuration) = 0;
    // Applies a configuration text to the network. substitute lets a spare device of the same model stand in
    // for a missing one; keepPlaceholders lets placeholder devices stay; the last flag has no effect. A text
    // that is not a configuration fails with 1021 before anything changes; a failed restore, or one that a bus
    // reset overtook (1002), leaves every device disconnected and renames none: the file's nicknames are written
    // last, once everything else has succeeded.
    virtual void setConfiguration(const std::string& configuration, bool substitute, bool keepPlaceholders,
                                  bool unused) = 0;
    // Writes the live network to the main file, then the backup, each replaced whole; a network that cannot be
    // written leaves both as they were.
    virtual void saveLastConfiguration() = 0;
    // Applies the main file, or the backup when the main file holds no configuration; with neither, changes
    // nothing.
    virtual void loadLastConfiguration() = 0;
    virtual void discardLastConfiguration() = 0;
    virtual IApplicationProperties* getApplicationProperties() = 0;
    // Stops every device and removes every connection; a device that fails (its stop goes unanswered) costs the
    // others nothing, and the first failure is thrown once the rest is disconnected.
    virtual void disconnectAll() = 0;
    // Sets the input phase of every audio connection from the word-clock master's timing; the first failing
    // transporter status, or 0.
    virtual OSStatus adjustInputPhase() = 0;
    // The device that the last failed restore named, or null.
    virtual ITarnDevice* getOffendingDevice() = 0;
    // The names the last setConfiguration or loadLastConfiguration gave devices that they do not keep as given
    // (shortened, or not kept at all), in the file's order, for the program to tell the person; empty when every
    // device keeps its name, or the apply failed or applied nothing.
    virtual std::vector<ShortenedNickname> getShortenedNicknames() = 0;
};

// The process's service object, made on first use; counts one reference. Construction failures propagate and
// count nothing.
ItCMS* createtCMS();
// Gives one reference back; the last one deletes the object. With no reference out, does nothing.
void releaseCMS();

}  // namespace VelmorTarn
