// A word-clock plug: no group and no direction; name and nickname buffers exist from the start.
#pragma once

#include "TarnPlugCommon.h"

class CTarnWClkNode;

class CTarnWClkPlug : public CTarnPlugCommon {
public:
    CTarnWClkPlug() {
        SetPlugName(DupXMLstr(nullptr));
        SetNickname(DupXMLstr(nullptr));
    }
    virtual ~CTarnWClkPlug() = default;

    void SetOwner(CTarnWClkNode* owner) { m_owner = owner; }
    CTarnWClkNode* GetOwner() const { return m_owner; }

private:
    CTarnWClkNode* m_owner = nullptr;
};
