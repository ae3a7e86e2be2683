// The simulated kernel's registry of services: entries with a class chain, a place in the "IOService" and
// "IOFireWire" planes, properties, an optional kernel service (for user-client connections) and interest
// listeners. Entry ids are unique in the process and never reused, so a stale id can never name a new entry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace fwsim {

using EntryId = UInt64;
constexpr EntryId kNoEntry = 0;

inline constexpr const char kServicePlane[] = "IOService";
inline constexpr const char kFireWirePlane[] = "IOFireWire";
// The property every entry answers with its most derived class name.
inline constexpr const char kClassProperty[] = "IOClass";

// A property value: a number with its width in bits, a byte string, or a text.
struct Property {
    enum class Kind : UInt8 { Number, Data, String };
    Kind kind = Kind::Number;
    UInt64 number = 0;
    UInt32 bits = 64;
    std::vector<UInt8> data;
    std::string text;

    static Property ofNumber(UInt64 value, UInt32 bits);
    static Property ofData(std::vector<UInt8> bytes);
    static Property ofString(std::string value);
};

class KernelService;

class Registry {
public:
    // Called for every message posted on the entry; must only queue work (it runs under the network's lock).
    using InterestHandler = std::function<void(EntryId entry, UInt32 messageType)>;

    explicit Registry(std::recursive_mutex& mutex);
    ~Registry();

    EntryId root() const { return m_root; }
    // classChain: most derived class first ("IOFireWireDevice", "IOFireWireNub", "IOService").
    EntryId add(std::vector<std::string> classChain, EntryId serviceParent, EntryId fireWireParent = kNoEntry);
    // Terminates the entry and everything below it in the service plane.
    void remove(EntryId entry);
    bool exists(EntryId entry) const;

    std::string className(EntryId entry) const;
    // Most derived first; empty for an entry that does not exist.
    std::vector<std::string> classChain(EntryId entry) const;
    bool conformsTo(EntryId entry, const std::string& className) const;
    std::vector<EntryId> children(EntryId entry, const std::string& plane) const;
    EntryId parent(EntryId entry, const std::string& plane) const;
    // Everything below the entry in the plane, depth first, the entry itself excluded.
    std::vector<EntryId> descendants(EntryId entry, const std::string& plane) const;
    bool isPlane(const std::string& plane) const;
    // Services that conform to the class, in registry order (depth first in the service plane).
    std::vector<EntryId> matching(const std::string& className) const;

    void setProperty(EntryId entry, const std::string& name, Property value);
    std::optional<Property> property(EntryId entry, const std::string& name) const;

    void attachKernelService(EntryId entry, std::shared_ptr<KernelService> service);
    std::shared_ptr<KernelService> kernelService(EntryId entry) const;

    std::size_t addInterest(EntryId entry, InterestHandler handler);
    void removeInterest(std::size_t id);
    void postMessage(EntryId entry, UInt32 messageType);

    // Matching notifications: a listener hears of every service of its class that is registered (publish) or
    // terminated (terminate) from now on. Handlers run under the network's lock and must only queue work.
    enum class MatchEvent : UInt8 { Publish, Terminate };
    using MatchHandler = std::function<void(EntryId entry)>;
    std::size_t addMatchingListener(std::string className, MatchEvent event, MatchHandler handler);
    void removeMatchingListener(std::size_t id);
    // Announces a service that is ready (its properties and kernel service set): publish listeners hear of it.
    void registerService(EntryId entry);
    // A terminated entry keeps its last properties for holders of its handle, as a terminated IOKit object
    // still answers them; it no longer exists() and sits in no plane.
    bool wasTerminated(EntryId entry) const;

    // Called after every change to what the registry answers (an entry added, removed or registered, a property
    // or kernel service set) and before each message posted on an entry reaches its interests, under the
    // network's lock, with the count of changes so far; must only note it. Null ends it.
    void setChangeObserver(std::function<void(UInt64 changes)> observer);

private:
    struct Entry {
        std::vector<std::string> classChain;
        std::map<std::string, EntryId> parents;                 // by plane
        std::map<std::string, std::vector<EntryId>> children;   // by plane
        std::map<std::string, Property> properties;
        std::shared_ptr<KernelService> kernel;
    };
    struct Interest {
        EntryId entry;
        InterestHandler handler;
    };

    const Entry* find(EntryId id) const;
    void collect(EntryId id, const std::string& plane, std::vector<EntryId>& out) const;

    std::recursive_mutex& m_mutex;
    EntryId m_root;
    std::map<EntryId, Entry> m_entries;
    std::map<std::size_t, Interest> m_interests;
    std::size_t m_nextInterest = 1;
    struct MatchListener {
        std::string className;
        MatchEvent event;
        MatchHandler handler;
    };
    std::map<std::size_t, MatchListener> m_matchListeners;
    std::size_t m_nextMatchListener = 1;
    std::map<EntryId, std::map<std::string, Property>> m_terminated;  // last properties of terminated entries

    void notifyMatching(EntryId id, MatchEvent event);
    void changed();

    UInt64 m_changes = 0;
    std::function<void(UInt64)> m_changeObserver;
};

}  // namespace fwsim
