// The patchbay's message list: message n is string n of 'STR#' 128 (10128 on a Japanese system, which falls
// back to the English list until a translation is added).
#pragma once

#include <string>
#include <vector>

// The English texts, string 1 first; numbers without a text of their own are empty.
const std::vector<std::string>& PatchbayMessageTexts();
// Registers the list with the resources; false when a text cannot be stored.
bool RegisterPatchbayMessages();

// The manual: the Help-menu item's text ('STR ' STR_MANUAL) and the manual's file names by language ('STR#'
// 5000: Japanese, English, German, French), found beside the application.
inline constexpr const char* kPatchbayManualItemText = "TarnRouta Manual";
const std::vector<std::string>& PatchbayManualNames();
// The application's name as the save-changes question names it ('STR#' 200, string 1).
inline constexpr const char* kPatchbayApplicationName = "TarnRouta";
// Registers the manual's texts and the application's name; false when one cannot be stored.
bool RegisterPatchbayStrings();
