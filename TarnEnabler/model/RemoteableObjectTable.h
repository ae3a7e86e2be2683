// The process-wide table of remoteable objects by id. The table does not own its objects: each one enters
// itself when built and leaves when destroyed.
#pragma once

#include <map>
#include <ostream>

#include <QUuid>

class IRemoteable;

class RemoteableObjectTable {
public:
    // Enters the object under the id its getObjectID() reports, replacing any object already there. A null
    // object throws ETarnCode 1011.
    static void addObject(IRemoteable* object);
    // Removes the object's entry, if there is one. A null object throws ETarnCode 1011.
    static void removeObject(IRemoteable* object);
    // The object entered under id, or null.
    static IRemoteable* lookUp(const QUuid& id);
    // Every entry in id order; with withXML, each object's state text follows its line.
    static void dumpTable(std::ostream& out, bool withXML);

private:
    static std::map<QUuid, IRemoteable*>& m_objectTable();
};
