// Tests of the plug layouts and the sync space on the simulated KSV device: its core block decoded as the core
// space does it (the plug layout table, as many ports and connection points as the layouts use, the sync blocks
// the layouts list), the type entries bound, and layout 0 current.
#pragma once

#include <vector>

#include "CISPSpace.h"
#include "CPlugLayoutTable.h"
#include "CSyncSpace.h"
#include "CVTRSpace.h"
#include "KsvTransporterFixture.h"
#include "MacErrors.h"

class KsvLayoutFixture : public KsvTransporterFixture {
protected:
    void SetUp() override {
        start();
        readCore();
    }
    void readCore() {
        using namespace fwsim::ksv;
        m_core = coreBlock();
        const UInt8* core = m_core.data();
        const UInt32 size = static_cast<UInt32>(m_core.size());
        ASSERT_EQ(table.ParseDataBlock(core + kCorePlugLayoutTable, size - kCorePlugLayoutTable, core), noErr);
        isps.SetBaseAddress(coreRegister(kIspArea));
        ASSERT_EQ(isps.ParseDataBlock(core + kIspArea, table.GetMaxNumISPs(), size - kIspArea), noErr);
        vtrs.SetBaseAddress(coreRegister(kVtrArea));
        ASSERT_EQ(vtrs.ParseDataBlock(core + kVtrArea, table.GetMaxNumVTRs(), size - kVtrArea, core, size), noErr);
        sync.SetBaseAddress(coreRegister(kSyncArea));
        UInt32 min = 0, max = 0;
        table.GetMinMaxSyncSourceOffsets(&min, &max);
        ASSERT_EQ(sync.ParseDataBlock_SyncSources(core + kSyncArea, size - kSyncArea, min, max, core, size), noErr);
        table.GetMinMaxSyncGroupOffsets(&min, &max);
        ASSERT_EQ(sync.ParseDataBlock_SyncGroups(core + kSyncArea, size - kSyncArea, min, max), noErr);
        table.GetMinMaxSyncOutOffsets(&min, &max);
        ASSERT_EQ(sync.ParseDataBlock_SyncOutputs(core + kSyncArea, size - kSyncArea, min, max), noErr);
        ASSERT_EQ(table.InitialiseISPPlugMaps(&isps), noErr);
        ASSERT_EQ(table.InitialiseVTRPlugMaps(&vtrs), noErr);
        ASSERT_EQ(table.SetCurrentPlugLayout(0), noErr);
        dev().clearLog();
    }

    std::vector<UInt8> m_core;
    CPlugLayoutTable table;
    CISPSpace isps{nullptr};
    CVTRSpace vtrs;
    CSyncSpace sync;
};

// Big-endian bytes of quadlets.
inline std::vector<UInt8> BytesOf(std::initializer_list<UInt32> quadlets) {
    std::vector<UInt8> bytes;
    for (UInt32 q : quadlets)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(q >> shift));
    return bytes;
}
