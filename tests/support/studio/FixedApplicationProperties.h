// Application properties from a fixed table, for transporters built in tests: a key outside the table reads empty.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "IApplicationProperties.h"

namespace tarn_test {

class FixedApplicationProperties : public VelmorTarn::IApplicationProperties {
public:
    explicit FixedApplicationProperties(std::map<std::string, std::string> values) : m_values(std::move(values)) {}
    std::string getValue(const std::string& key) override {
        const auto found = m_values.find(key);
        return found == m_values.end() ? std::string() : found->second;
    }
    void setValue(std::string key, std::string value) override { m_values[key] = std::move(value); }
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return nullptr; }

private:
    std::map<std::string, std::string> m_values;
};

}  // namespace tarn_test
