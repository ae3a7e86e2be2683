// The sample rates that several sources offer together: either every rate one of them offers, or only the rates
// all of them offer. The bus manager combines its devices' rates this way and the wrapper its bus managers'.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {

class SampleRateSet {
public:
    // commonOnly: keep the rates every source offers; otherwise every rate any source offers.
    explicit SampleRateSet(bool commonOnly) : m_commonOnly(commonOnly) {}

    void add(std::vector<UInt32> rates) {
        std::sort(rates.begin(), rates.end());
        std::vector<UInt32> combined;
        if (!m_commonOnly) {
            std::set_union(m_rates.begin(), m_rates.end(), rates.begin(), rates.end(), std::back_inserter(combined));
        } else if (m_empty) {
            combined = std::move(rates);
        } else {
            std::set_intersection(m_rates.begin(), m_rates.end(), rates.begin(), rates.end(),
                                  std::back_inserter(combined));
        }
        m_rates = std::move(combined);
        m_empty = false;
    }

    // In ascending order; empty before the first source.
    const std::vector<UInt32>& rates() const { return m_rates; }

private:
    bool m_commonOnly;
    bool m_empty = true;
    std::vector<UInt32> m_rates;
};

}  // namespace VelmorTarn
