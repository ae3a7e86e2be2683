// The patchbay's message list: message n is string n of 'STR#' 128 (10128 on a Japanese system, which falls
// back to the English list until a translation is added).
#pragma once

#include <string>
#include <vector>

// The English texts, string 1 first; numbers without a text of their own are empty.
const std::vector<std::string>& PatchbayMessageTexts();
// Registers the list with the resources; false when a text cannot be stored.
bool RegisterPatchbayMessages();
