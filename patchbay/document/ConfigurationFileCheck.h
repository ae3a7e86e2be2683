// Whether a file can become the document, found out before the open document is given up for it: what a person
// reads when it cannot is the file's name and the reason.
#pragma once

#include <string>

#include "Files.h"

// Empty when the file reads as a configuration or a template; otherwise the reason it cannot be opened.
std::string ConfigurationFileProblem(const FSSpec& file);
// The caution alert naming the file and the reason.
void ConfigurationFileAlert(const FSSpec& file, const std::string& problem);
