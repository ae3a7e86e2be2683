// The application-properties file as the service tests write it, byte for byte (also when malformed).
#pragma once

#include <string>

#include "TarnTestRoot.h"

inline constexpr const char* kPropertiesFolder = "/Library/Application Support/Tarn/AppConfig";
inline constexpr const char* kPropertiesFile = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";

inline void writeProperties(const TarnTestRoot& root, const std::string& bytes) {
    root.writeFile(kPropertiesFile, bytes);
}
