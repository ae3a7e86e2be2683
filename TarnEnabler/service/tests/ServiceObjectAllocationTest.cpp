// The service object's reference count when the object cannot be made. Every allocation of this program goes
// through the operator new below, which can be told to fail its next call.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "PropertiesFile.h"
#include "TarnTestRoot.h"
#include "tCMS.h"

namespace {
bool g_failNextAllocation = false;
}  // namespace

void* operator new(std::size_t size) {
    if (g_failNextAllocation) {
        g_failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(ServiceObjectLifetime, AFailedConstructionCountsNoReference) {
    TarnTestRoot system;
    system.writeDefaultApplicationProperties();
    ASSERT_EQ(tCMS::c_nRefCount, 0u);

    g_failNextAllocation = true;  // the object's own memory
    EXPECT_THROW(VelmorTarn::createtCMS(), std::bad_alloc);
    EXPECT_EQ(tCMS::c_nRefCount, 0u);
    EXPECT_EQ(tCMS::c_ptCMS, nullptr);

    // The next object lives and dies by its one reference.
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    EXPECT_NE(service, nullptr);
    EXPECT_EQ(tCMS::c_nRefCount, 1u);
    VelmorTarn::releaseCMS();
    EXPECT_EQ(tCMS::c_ptCMS, nullptr);
    EXPECT_EQ(tCMS::c_nRefCount, 0u);
}
