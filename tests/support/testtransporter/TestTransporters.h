// How tests reach the transporters that the test transporter bundle makes. The bundle and the tests share this
// library, so its registry is one for the process: a test scripts nodes by GUID before CTransporter::Create
// (or before the bus manager builds its devices), then finds the live transporters to change their scripts and
// read their logs.
//
//   tarn_test::TestTransporters::script(guid, [](tarn_test::CTestTransporter& t) {
//       t.script().stream(false, 0).sfc = 44100;
//       t.script().fail("Start", -4162);
//   });
//   ... CTransporter::Create(...) ...
//   tarn_test::CTestTransporter* t = tarn_test::TestTransporters::forGUID(guid);
//   EXPECT_EQ(t->script().log(), ...);
//   tarn_test::TestTransporters::reset();   // in the fixture's TearDown
#pragma once

#include <functional>
#include <vector>

#include "HALPlugInInterfaces.h"
#include "MacTypes.h"
#include "TransporterModelID.h"

class C1394Bus;

namespace VelmorTarn {
class Subject;
class IApplicationProperties;
}  // namespace VelmorTarn

namespace tarn_test {

class CTestTransporter;

// The arguments of one MakeHAL call of the bundle.
struct MakeHALCall {
    C1394Bus* bus;
    IEEE1394DeviceObject* device;
    TransporterModelID model;
    VelmorTarn::Subject* subject;
    VelmorTarn::IApplicationProperties* properties;
};

// Scripts apply to nodes by GUID; kAnyNode matches every node.
inline constexpr UInt64 kAnyNode = 0;

class TestTransporters {
public:
    using Setup = std::function<void(CTestTransporter&)>;

    // Runs on every transporter made from now on for the node (after the default device is in place), in the
    // order the setups were given.
    static void script(UInt64 guid, Setup setup);
    // The next MakeHAL for the node answers `result` (negative) and makes no transporter.
    static void failMakeHAL(UInt64 guid, HRESULT result);
    // The next transporter built for the node throws `code` from its constructor, as a plug-in whose device
    // does not answer would.
    static void throwFromConstructor(UInt64 guid, ETarnCode code);

    // Live transporters of the bundle, oldest first.
    static std::vector<CTestTransporter*> live();
    // The newest live transporter of that node, or null.
    static CTestTransporter* forGUID(UInt64 guid);
    // Every MakeHAL call since the last reset, in order.
    static std::vector<MakeHALCall> calls();
    // Forgets scripts, pending failures and calls; live transporters are left alone.
    static void reset();

    // The bundle's MakeHAL.
    static HRESULT make(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID model,
                        VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties);

    // Kept by the transporters themselves.
    static void added(CTestTransporter* transporter);
    static void removed(CTestTransporter* transporter);
};

}  // namespace tarn_test
