// A CTransporter whose plug-in operations are a script's: the real base services (ROM, address map, claim,
// notifications, open and close) answer what CTransporter answers, and every operation the base leaves to a
// plug-in is handed to a FakeTransporter, logged there and failed when it was told to.
#pragma once

#include "CTransporter.h"
#include "FakeTransporter.h"
#include "TransporterOperations.h"

namespace tarn_test {

class CScriptedTransporter : public CTransporter {
public:
    CScriptedTransporter(C1394Bus* bus, IEEE1394DeviceObject* device) : CTransporter(bus, device) {}

    FakeTransporter& script() { return m_script; }
    const FakeTransporter& script() const { return m_script; }

#define TARN_FORWARD_TO_SCRIPT(Result, Name, Parameters, Arguments, Qualifier) \
    Result Name Parameters Qualifier override { return m_script.Name Arguments; }
    TARN_TRANSPORTER_OPERATIONS(TARN_FORWARD_TO_SCRIPT, TARN_TRANSPORTER_OMIT, TARN_TRANSPORTER_OMIT)
#undef TARN_FORWARD_TO_SCRIPT

protected:
    FakeTransporter m_script;
};

}  // namespace tarn_test
