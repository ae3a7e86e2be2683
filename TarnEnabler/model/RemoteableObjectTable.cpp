/*
 * Keeps a process-wide map from object id to object pointer. Adding and removing both derive the
 * key from the object's getObjectID(), so an object must report the same id at both times or its
 * entry stays behind. Lookups and the dump read the same map, and the pointers in it are valid
 * only while their objects live.
 */
#include "RemoteableObjectTable.h"

#include <iostream>
#include <typeinfo>

#include "ETarnException.h"
#include "IRemoteable.h"
#include "TarnTrace.h"

namespace {

// A text that is no valid UUID gives the null QUuid, so objects with such ids would share one key.
QUuid keyOf(IRemoteable* object) { return QUuid::fromString(QString::fromStdString(object->getObjectID())); }

}  // namespace

std::map<QUuid, IRemoteable*>& RemoteableObjectTable::m_objectTable() {
    // Built on first use, so that objects made while the library loads find it in place.
    static std::map<QUuid, IRemoteable*> table;
    return table;
}

void RemoteableObjectTable::addObject(IRemoteable* object) {
    if (object == nullptr) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    m_objectTable()[keyOf(object)] = object;
    TarnTrace("RemotableObjectTable::addObject pObject: %p Type %s\n", static_cast<const void*>(object),
              typeid(*object).name());
}

void RemoteableObjectTable::removeObject(IRemoteable* object) {
    if (object == nullptr) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    // Only the object's own entry goes: an object that has been replaced under its id leaves its successor.
    const auto found = m_objectTable().find(keyOf(object));
    // Without the pointer comparison, an object A replaced by B under the same id would take B's
    // entry away when it leaves.
    if (found == m_objectTable().end() || found->second != object) return;
    m_objectTable().erase(found);
    TarnTrace("RemotableObjectTable::removeObject pObject: %p Type %s\n", static_cast<const void*>(object),
              typeid(*object).name());
}

IRemoteable* RemoteableObjectTable::lookUp(const QUuid& id) {
    const auto found = m_objectTable().find(id);
    return found == m_objectTable().end() ? nullptr : found->second;
}

void RemoteableObjectTable::dumpTable(std::ostream& out, bool withXML) {
    out << "Object Table: " << std::endl;
    for (const auto& [id, object] : m_objectTable()) {
        // The typeid and getObjectID() calls go through the stored pointer, so a dump needs each
        // entered object still alive.
        out << std::hex << "    " << static_cast<const void*>(object) << " " << object->getObjectID() << " : "
            << typeid(*object).name() << std::endl;
        if (withXML) {
            const std::vector<char> xml = object->serialiseToXML();
            out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
        }
    }
}
