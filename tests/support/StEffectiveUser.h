// A test run as root that acts as another user for a while (to meet files and folders as an ordinary user does):
// for the scope the effective user and group are that user's, without root's other groups, and root's again
// however the scope ends. Set() says whether it took; only root can.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

class StEffectiveUser {
public:
    StEffectiveUser(uid_t user, gid_t group) : m_root(::geteuid() == 0) {
        if (!m_root) return;
        m_groups.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
        m_groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(m_groups.size()), m_groups.data())));
        m_set = ::setgroups(0, nullptr) == 0 && ::setegid(group) == 0 && ::seteuid(user) == 0;
        if (!m_set) GiveBack();
    }
    ~StEffectiveUser() { GiveBack(); }
    StEffectiveUser(const StEffectiveUser&) = delete;
    StEffectiveUser& operator=(const StEffectiveUser&) = delete;
    bool Set() const { return m_set; }

private:
    void GiveBack() {
        if (!m_root) return;
        if (::geteuid() != 0) (void)::seteuid(0);
        (void)::setegid(0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }

    bool m_root;
    std::vector<gid_t> m_groups;
    bool m_set = false;
};
