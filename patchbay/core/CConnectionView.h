// What every presentation of a connection panel (graphic or list) offers the main window: node lists, cables,
// the hit-test map, area layout, attribute and word-clock changes. Most have an empty default so a list
// presentation implements only what it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "CConnection.h"
#include "CConnectionMap.h"
#include "LView.h"
#include "strNodeInfo.h"

class CRoutaMainWind;
class CTarnAudioNode;
class CTarnBaseNode;
class CTarnBasePlug;

class CConnectionView : public LView {
public:
    CConnectionView() = default;
    explicit CConnectionView(LStream* stream) : LView(stream) {}
    ~CConnectionView() override = default;

    virtual void ChangeNode(std::vector<strNodeInfo>* nodes, std::vector<CTarnBaseNode*>* changed) = 0;
    virtual void SetNodeList(std::vector<strNodeInfo>* nodes) = 0;
    virtual CTarnBaseNode* GetCurrentNode() = 0;
    virtual void RefreshError() {}
    virtual void AttributeChanged(CTarnBaseNode* node) = 0;
    virtual void AttributeChanged(CTarnBasePlug* plug) = 0;
    virtual void SetConnectionList(std::vector<CConnection*>*) {}
    virtual void SetConnectionsMap(CConnectionMap*) {}
    virtual void SetAreaInfo(ENodeAreaType, const Rect&) {}
    virtual void RefreshCables() {}
    virtual void MasterSlaveChanged(CTarnAudioNode*) {}
    virtual void WindowMoved(short, short) {}
    // Hides the plug selector windows; true when one was showing.
    virtual bool CloseAllSelectorWind() = 0;
    virtual void SetMainWindow(CRoutaMainWind* window) { m_mainWindow = window; }
    virtual void RefresNodes(std::vector<CTarnBaseNode*>*) {}
    // Makes the view of the node with this GUID the one to get the keyboard back (0 for none); true when the
    // panel shows such a node.
    virtual bool SetSaveTarget(std::uint64_t) { return false; }
    // Hands the command to the current target; what it does not handle climbs its chain of super commanders,
    // so a panel's command reaches the main window when one of the panel's views is the target.
    virtual void PostCommand(long command, void* param);
    virtual std::vector<CConnection*>* GetConnectionList() = 0;

    CRoutaMainWind* GetMainWindow() const { return m_mainWindow; }

protected:
    CRoutaMainWind* m_mainWindow = nullptr;
};
