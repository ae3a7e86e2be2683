// Whether a file can become the document, found out before the open document is given up for it: what a person
// reads when it cannot is the file's name and the reason.
#pragma once

#include <string>

#include "Files.h"

// Empty when the file reads as a configuration or a template the network would take; otherwise the reason it
// cannot be opened, as a clause with its full stop.
std::string ConfigurationFileProblem(const FSSpec& file);
// The caution alert naming the file and the reason.
void ConfigurationFileAlert(const FSSpec& file, const std::string& problem);
// The name of the file a record names, existing or not, as a person knows it: its own name, also where the record
// holds a short name that stands for a long one.
std::string FileNameOf(const FSSpec& file);
// A caution alert from a sentence of the patchbay's message list with ^0 for a file's name and ^1 for a reason; where
// the file's folder is given, the explanation below names it ("Its folder: ..."), so that the person learns where.
void FileReasonAlert(short sentence, const std::string& name, const std::string& reason,
                     const std::string& folder = {});
// The explanation that names a file's folder; empty for none.
std::string FolderExplanation(const std::string& folder);
