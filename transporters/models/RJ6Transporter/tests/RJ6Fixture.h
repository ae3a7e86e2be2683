// An RJ6 transporter on a simulated RJ6 (node 1), claimed and initialised. The test transporter records every
// start and stop and lets a test read the init table it keeps.
#pragma once

#include "CRJ6TrInitTable.h"
#include "CRJ6Transporter.h"
#include "FixedApplicationProperties.h"
#include "HB7ModelFixture.h"

class RJ6TestTransporter : public tarn_test::RecordingDirections<CRJ6Transporter> {
public:
    using RecordingDirections::RecordingDirections;

    CRJ6TrInitTable* initTable() { return dynamic_cast<CRJ6TrInitTable*>(m_initTable.get()); }
    bool initTableCorrupted() const { return m_initTableCorrupted; }
};

// Application properties with "ForceMaxDeviceOutputChannels" set.
class ForceMaxOutputs : public tarn_test::FixedApplicationProperties {
public:
    ForceMaxOutputs() : FixedApplicationProperties(std::map<std::string, std::string>{{"ForceMaxDeviceOutputChannels", "1"}}) {}
};

class RJ6Fixture : public tarn_test::HB7ModelFixture<RJ6TestTransporter, &fwsim::HB7Device::rj6> {
protected:
    // Transactions of the log at one device address.
    fwsim::TransactionLog logAt(UInt64 address) {
        fwsim::TransactionLog out;
        for (const fwsim::LoggedTransaction& t : node().log())
            if (t.offset == address) out.push_back(t);
        return out;
    }
};
