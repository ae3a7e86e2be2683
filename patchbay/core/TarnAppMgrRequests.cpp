// The word-clock-master requests: at most one per node, in the order they were made.
#include "TarnAppMgr.h"

void CTarnAppMgr::ReqWordClockMaster(CTarnAudioNode* node, std::int32_t timeoutMs, bool master, std::uint32_t rate) {
    DeleteClkMasMgr(node);
    auto* request = new CTarnClkMasMgr;
    if (m_requests == nullptr) {
        m_requests = request;
    } else {
        CTarnClkMasMgr* tail = m_requests;
        while (tail->GetNextObj() != nullptr) tail = tail->GetNextObj();
        tail->SetNextObj(request);
    }
    request->SetParams(timeoutMs, node, master, rate);
}

// Requests whose GUID no longer names a node of the model stay.
void CTarnAppMgr::DeleteClkMasMgr(CTarnAudioNode* node) {
    CTarnClkMasMgr* previous = nullptr;
    CTarnClkMasMgr* request = m_requests;
    while (request != nullptr) {
        CTarnClkMasMgr* next = request->GetNextObj();
        if (SearchAudioNode(request->GetGuid()) == node && node != nullptr) {
            if (previous == nullptr) m_requests = next;
            else previous->SetNextObj(next);
            delete request;
        } else {
            previous = request;
        }
        request = next;
    }
}

void CTarnAppMgr::DeleteClkMasMgr() {
    while (m_requests != nullptr) {
        CTarnClkMasMgr* next = m_requests->GetNextObj();
        delete m_requests;
        m_requests = next;
    }
}
