#include "LPeriodical.h"

#include <algorithm>
#include <vector>

namespace {

// The lists outlive every periodical: a periodical owned by a static object of another library leaves its list
// during exit, after this file's statics would have gone.
std::vector<LPeriodical*>& idlers() {
    static auto* list = new std::vector<LPeriodical*>;
    return *list;
}

std::vector<LPeriodical*>& repeaters() {
    static auto* list = new std::vector<LPeriodical*>;
    return *list;
}

bool listed(const std::vector<LPeriodical*>& list, const LPeriodical* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

// Works on a copy, and skips those that left the list meanwhile (a periodical may delete another one).
void devote(std::vector<LPeriodical*>& list, const EventRecord& event) {
    const std::vector<LPeriodical*> now = list;
    for (LPeriodical* p : now) {
        if (listed(list, p)) {
            p->SpendTime(event);
        }
    }
}

}  // namespace

LPeriodical::~LPeriodical() {
    std::erase(idlers(), this);
    std::erase(repeaters(), this);
}

void LPeriodical::StartIdling() {
    if (!IsIdling()) {
        idlers().push_back(this);
    }
}

void LPeriodical::StopIdling() { std::erase(idlers(), this); }

bool LPeriodical::IsIdling() const { return listed(idlers(), this); }

void LPeriodical::StartRepeating() {
    if (!IsRepeating()) {
        repeaters().push_back(this);
    }
}

void LPeriodical::StopRepeating() { std::erase(repeaters(), this); }

bool LPeriodical::IsRepeating() const { return listed(repeaters(), this); }

void LPeriodical::DevoteTimeToIdlers(const EventRecord& event) { devote(idlers(), event); }

void LPeriodical::DevoteTimeToRepeaters(const EventRecord& event) { devote(repeaters(), event); }

bool TarnPPHasPeriodicals() { return !idlers().empty() || !repeaters().empty(); }
