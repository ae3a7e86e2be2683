// The application properties of the process: one table filled from
// "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp", an XML document whose root holds one
// element per key with the value as its text.
#pragma once

#include <map>
#include <string>

#include "DOMHelper.h"
#include "IApplicationProperties.h"
#include "Subject.h"

class ApplicationProperties : public VelmorTarn::IApplicationProperties, public DOMHelper {
public:
    ApplicationProperties() = default;
    ~ApplicationProperties() noexcept override;

    std::string getValue(const std::string& key) override;
    void setValue(std::string key, std::string value) override;
    void populate() override;
    VelmorTarn::Subject* getPropertyTableChangeSubject() override;

    // Adds each child element of the document's root as a key and its text as the value; the first of
    // duplicate keys wins and keys already in the table keep their values.
    void getDocContent(QDomDocument& document);

private:
    std::map<std::string, std::string> m_table;
    VelmorTarn::Subject m_changeSubject;
};
