/*
 * Ties registration in the object table to the object's lifetime and keeps observer queues as
 * plain pointers that it never deletes.
 */
#include "CRemoteable.h"

#include <algorithm>

#include "RemoteableObjectTable.h"

// The id is set before the table receives the object.
CRemoteable::CRemoteable() : m_objectID(QUuid::createUuid()) { RemoteableObjectTable::addObject(this); }

CRemoteable::~CRemoteable() noexcept { RemoteableObjectTable::removeObject(this); }

std::string CRemoteable::getObjectID() { return m_objectID.toString(QUuid::WithBraces).toStdString(); }

void CRemoteable::addObserver(RemoteClientNotificationQ* queue) { m_remoteObservers.push_back(queue); }

void CRemoteable::removeObserver(RemoteClientNotificationQ* queue) { std::erase(m_remoteObservers, queue); }

void CRemoteable::raiseChangeEvent() { m_changeSubject.raiseEvent(); }

void CRemoteable::callRemoteObservers() {}
