// The claim of a device the transporter already knows, after a bus reset, for the HB7 family's models (ZK16, QD4,
// RJ6, WV9) and the VTR08, on the simulated device in virtual time: what the enabler does to every device it keeps
// across a reset. Each run reports the device's transactions by kind, their total per claim, the floor for the
// same work and the ratio, and "reread/op": reads of bytes that an earlier read of the same claim already brought
// (a claim that re-reads what it holds costs a transaction each; the goal is 0).
//
// The floor of a claim after a reset: the swap that takes the device (1); on the HB7 family the owner generation
// of the HAL EEPROM area and, as it is set, the area's format (2), which say whether another computer changed the
// device meanwhile, and the init table's validity word (1); the chips read again into the model the transporter
// keeps, one block per register file (the HB7 and the LQ6: 2; the VTR08's LQ5 and its receive delays: 2); on a
// ZK16 its mode switch, which says whether the card's mode changed (1).
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CQD4Transporter.h"
#include "CRJ6Transporter.h"
#include "CTarnWV9Transporter.h"
#include "CTransporter.h"
#include "CVTR08Transporter.h"
#include "CZK16TarnTransporter.h"
#include "IOKitLib.h"
#include "PlatformClock.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/vtr08/VTR08Device.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

// A family's device on node 1 of the computer's network, and how its transporter is made.
struct Family {
    const char* name;
    std::function<fwsim::SimNetwork()> network;
    std::function<std::unique_ptr<CTransporter>(C1394Bus*, IEEE1394DeviceObject*, VelmorTarn::Subject*)> make;
    UInt64 floor;
};

template <class T>
std::unique_ptr<CTransporter> make(C1394Bus* bus, IEEE1394DeviceObject* node, VelmorTarn::Subject* subject) {
    return std::make_unique<T>(bus, node, subject, nullptr);
}

// Swap, owner generation and area format, init-table validity, HB7 and LQ6 blocks; the ZK16's mode switch.
constexpr UInt64 kHB7Floor = 1 + 2 + 1 + 2;
constexpr UInt64 kZK16Floor = kHB7Floor + 1;
// Swap, the LQ5's registers and its receive delays.
constexpr UInt64 kVTR08Floor = 1 + 2;

const Family kFamilies[] = {
    {"ZK16", [] { return fwsim::SimNetwork::withComputerAnd(fwsim::HB7Device::zk16()); },
     make<CZK16TarnTransporter>, kZK16Floor},
    {"QD4", [] { return fwsim::SimNetwork::withComputerAnd(fwsim::HB7Device::qd4()); }, make<CQD4Transporter>,
     kHB7Floor},
    {"RJ6", [] { return fwsim::SimNetwork::withComputerAnd(fwsim::HB7Device::rj6()); }, make<CRJ6Transporter>,
     kHB7Floor},
    {"WV9", [] { return fwsim::SimNetwork::withComputerAnd(fwsim::HB7Device::wv9()); },
     make<CTarnWV9Transporter>, kHB7Floor},
    {"VTR08", [] { return fwsim::SimNetwork::withComputerAnd(fwsim::VTR08Device{}); }, make<CVTR08Transporter>,
     kVTR08Floor},
};

// The computer and the device opened through the enabler's FireWire layer, the transporter made and claimed.
class FamilyBench {
public:
    explicit FamilyBench(const Family& family) : net(family.network()) {
        C1394 controllers;
        UInt32 count = 0;
        controllers.GetInterfaceOIDList(1, &m_handle, &count);
        m_interface = std::make_unique<C1394Interface>(m_handle);
        m_interface->open();
        IEEE1394BusObject* busHandle = nullptr;
        m_interface->GetLocalBusOID(&busHandle);
        m_bus = std::make_unique<C1394Bus>(m_interface.get(), busHandle);
        IEEE1394DeviceObject* node = nullptr;
        m_bus->SearchDeviceByNodeID(1, &node, nullptr);
        transporter = family.make(m_bus.get(), node, &m_subject);
        claimed = transporter->SetEnablerAddress() == noErr;
    }
    ~FamilyBench() {
        transporter.reset();
        m_bus.reset();
        m_interface.reset();
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(m_handle)));
    }
    FamilyBench(const FamilyBench&) = delete;
    FamilyBench& operator=(const FamilyBench&) = delete;

    platform::VirtualTimeScope virtualTime;
    fwsim::SimNetwork net;
    std::unique_ptr<CTransporter> transporter;
    bool claimed = false;

private:
    VelmorTarn::Subject m_subject;
    IEEE1394InterfaceObject* m_handle = nullptr;
    std::unique_ptr<C1394Interface> m_interface;
    std::unique_ptr<C1394Bus> m_bus;
};

bool isRead(fwsim::TxKind kind) { return kind == fwsim::TxKind::ReadQuadlet || kind == fwsim::TxKind::ReadBlock; }

// Reads that lie wholly inside an earlier read of the same log.
UInt64 rereads(const fwsim::TransactionLog& log) {
    UInt64 count = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (!isRead(log[i].kind)) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (isRead(log[j].kind) && log[j].offset <= log[i].offset &&
                log[i].offset + log[i].length <= log[j].offset + log[j].length) {
                ++count;
                break;
            }
        }
    }
    return count;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_ClaimAfterBusReset(benchmark::State& state, const Family& family) {
    FamilyBench bench(family);
    if (!bench.claimed) {
        state.SkipWithError("the first claim failed");
        return;
    }
    std::map<std::string, UInt64> byKind;
    UInt64 total = 0, reread = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.net.resetBus();
        bench.net.node(1).clearLog();
        state.ResumeTiming();
        const double before = threadCpuSeconds();
        const OSStatus status = bench.transporter->SetEnablerAddress();
        cpuSeconds += threadCpuSeconds() - before;
        if (status != noErr) {
            state.SkipWithError("the claim after the reset failed");
            break;
        }
        const fwsim::TransactionLog& log = bench.net.node(1).log();
        for (const fwsim::LoggedTransaction& t : log) ++byKind[fwsim::txKindName(t.kind)];
        total += log.size();
        reread += rereads(log);
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs == 0) return;
    for (const auto& [kind, count] : byKind) state.counters[kind + "/op"] = static_cast<double>(count) / runs;
    state.counters["tx/op"] = static_cast<double>(total) / runs;
    state.counters["floor/op"] = static_cast<double>(family.floor);
    state.counters["tx/floor"] = static_cast<double>(total) / runs / static_cast<double>(family.floor);
    state.counters["reread/op"] = static_cast<double>(reread) / runs;
    state.counters["cpu_us/op"] = cpuSeconds / runs * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Family& family : kFamilies)
        benchmark::RegisterBenchmark((std::string("BM_ClaimAfterBusReset/") + family.name).c_str(),
                                     [&family](benchmark::State& state) { BM_ClaimAfterBusReset(state, family); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The transporters' diagnostics go to standard output; the figures to standard error.
    return RunBenchmarksReportingTo(std::cerr);
}
