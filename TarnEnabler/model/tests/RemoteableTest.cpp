/*
 * Exercises the table that finds live objects by id, together with the base class that enters each
 * object in it. A ModelObject gets its entry when constructed and loses it when destroyed, while
 * an Impostor is added and removed by hand to force two objects onto one id. The table is reached
 * through static calls and hands back the very pointers it was given, so it is state shared by all
 * the tests here, and each test has to take out its stack objects before they die. The remaining
 * tests cover observer lists, the change event, the table dump and fixed vocabulary strings.
 */
#include "CRemoteable.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FailureOf.h"
#include "RemoteableObjectTable.h"
#include "TarnObjectsSchema.h"

namespace {

// Opens up the id, the observer list and the change subject of CRemoteable to the tests. Its state
// text is the four characters that the dump test searches for.
struct ModelObject : CRemoteable {
    std::vector<char> serialiseToXML() override { return {'<', 'x', '/', '>'}; }
    QUuid id() const { return m_objectID; }
    const std::vector<RemoteClientNotificationQ*>& observers() const { return m_remoteObservers; }
    VelmorTarn::Subject& subject() { return m_changeSubject; }
};

// An object that claims another's id.
struct Impostor : IRemoteable {
    explicit Impostor(std::string claimedId) : id(std::move(claimedId)) {}
    std::string getObjectID() override { return id; }
    std::vector<char> serialiseToXML() override { return {}; }
    void addObserver(RemoteClientNotificationQ*) override {}
    void removeObserver(RemoteClientNotificationQ*) override {}
    std::string id;
};

struct Counter : VelmorTarn::Observer {
    explicit Counter(VelmorTarn::Subject* s) : Observer(s, true) {}
    void event() override { ++count; }
    int count = 0;
};

// Makes a distinct pointer value out of a small number. No queue exists behind it, so the object
// may store and compare these pointers but must not call through them, not even when it is
// destroyed with one still listed.
RemoteClientNotificationQ* queue(std::uintptr_t n) { return reinterpret_cast<RemoteClientNotificationQ*>(n); }

}  // namespace

TEST(RemoteableObjects, EachHasItsOwnIdAndIsFoundUnderItUntilDestroyed) {
    auto* first = new ModelObject;
    ModelObject second;
    EXPECT_NE(first->id(), second.id());
    EXPECT_EQ(RemoteableObjectTable::lookUp(first->id()), first);
    EXPECT_EQ(RemoteableObjectTable::lookUp(second.id()), &second);

    // Copied before the delete, because the id is a member of the object and could not be read
    // afterwards.
    const QUuid firstId = first->id();
    delete first;
    EXPECT_EQ(RemoteableObjectTable::lookUp(firstId), nullptr);
    EXPECT_EQ(RemoteableObjectTable::lookUp(second.id()), &second);
}

TEST(RemoteableObjects, IdIsLowerCaseUuidTextInBraces) {
    ModelObject object;
    const std::string id = object.getObjectID();
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
    EXPECT_EQ(id, QString::fromStdString(id).toLower().toStdString());
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(id)), object.id());
}

TEST(RemoteableObjects, AnObjectReportingAnEnteredIdReplacesTheEntry) {
    ModelObject object;
    Impostor impostor(object.getObjectID());
    RemoteableObjectTable::addObject(&impostor);
    EXPECT_EQ(RemoteableObjectTable::lookUp(object.id()), &impostor);
    RemoteableObjectTable::removeObject(&impostor);
    // The impostor took over the object's entry rather than being stacked on it, so removing the
    // impostor leaves nothing under the id, although the first object is still alive.
    EXPECT_EQ(RemoteableObjectTable::lookUp(object.id()), nullptr);
}

TEST(RemoteableObjects, TableTracesEntriesAndRefusesNull) {
    Impostor impostor("{00000000-0000-0000-0000-0000000000aa}");
    testing::internal::CaptureStdout();
    RemoteableObjectTable::addObject(&impostor);
    RemoteableObjectTable::removeObject(&impostor);
    RemoteableObjectTable::removeObject(&impostor);  // no longer there: changes nothing, prints nothing
    const std::string out = testing::internal::GetCapturedStdout();
    std::ostringstream pointer;
    pointer << static_cast<const void*>(&impostor);
    EXPECT_NE(out.find("RemotableObjectTable::addObject pObject: " + pointer.str() + " Type "), std::string::npos);
    // The first full removal line and the last removal text of any kind start at the same
    // position, so the repeated removal added no line of its own.
    EXPECT_EQ(out.find("RemotableObjectTable::removeObject pObject: " + pointer.str() + " Type "),
              out.rfind("RemotableObjectTable::removeObject"));

    EXPECT_EQ(tarn_test::failureOf([] { RemoteableObjectTable::addObject(nullptr); }), 1011);
    EXPECT_EQ(tarn_test::failureOf([] { RemoteableObjectTable::removeObject(nullptr); }), 1011);
}

TEST(RemoteableObjects, RemovingAnObserverRemovesEveryEntryOfIt) {
    ModelObject object;
    object.addObserver(queue(8));
    object.addObserver(queue(16));
    object.addObserver(queue(8));
    // The list holds 8, 16, 8 at this point; both entries of 8 go in one call and 16 stays.
    object.removeObserver(queue(8));
    EXPECT_EQ(object.observers(), std::vector<RemoteClientNotificationQ*>{queue(16)});
    // 24 was never added, so this must leave the list alone.
    object.removeObserver(queue(24));
    EXPECT_EQ(object.observers().size(), 1u);
}

TEST(RemoteableObjects, RaiseChangeEventTellsTheChangeSubjectsObservers) {
    ModelObject object;
    Counter counter(&object.subject());
    object.raiseChangeEvent();
    // No remote observer is registered, and the counter stays at 1, so this call does not reach
    // the local change subject.
    object.callRemoteObservers();
    EXPECT_EQ(counter.count, 1);
}

TEST(RemoteableObjects, DumpListsEntriesWithTheirStateText) {
    ModelObject object;
    std::ostringstream out;
    RemoteableObjectTable::dumpTable(out, true);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(text.rfind("Object Table: \n", 0), 0u);
    EXPECT_NE(text.find(object.getObjectID() + " : "), std::string::npos);
    EXPECT_NE(text.find("<x/>"), std::string::npos);
}

TEST(RemoteableObjects, VocabularyNamesTheMetadataTagsAndCdata) {
    using namespace TarnObjectsSchema;
    EXPECT_EQ(g_strTagMetadataContainerOpen, "<metadataContainer>");
    EXPECT_EQ(g_strTagMetadataContainerClose, "</metadataContainer>");
    EXPECT_EQ(g_strTagMetadataOpen, "<metadata>");
    EXPECT_EQ(g_strTagMetadataClose, "</metadata>");
    EXPECT_EQ(g_strCDATAOpen, "<![CDATA[");
    EXPECT_EQ(g_strCDATAClose, "]]>");
    EXPECT_EQ(g_strObjectIDOpen, "<ObjectID>");
    EXPECT_EQ(g_strTagObjectID, "ObjectID");
    EXPECT_EQ(g_strMethodGetBusManagers, "getBusManagers");
    EXPECT_EQ(g_strResponseClose, "</methodResponse>\n");
}

TEST(RemoteableObjects, DestroyingAReplacedObjectLeavesItsSuccessorsEntry) {
    auto* object = new ModelObject;
    const QUuid id = object->id();
    Impostor impostor(object->getObjectID());
    RemoteableObjectTable::addObject(&impostor);
    // The destructor may drop the entry only while it still points to the dying object. Going by
    // the id alone would remove the impostor's entry.
    delete object;
    EXPECT_EQ(RemoteableObjectTable::lookUp(id), &impostor);
    RemoteableObjectTable::removeObject(&impostor);
}
