#include "ConfigurationFileCheck.h"

#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnWrap.h"

namespace {

constexpr UInt16 kCaution = 0x30;
// A file's path is at most the Mac's 1024 bytes.
constexpr std::size_t kMaxPath = 1024;

void Replace(std::string& text, const std::string& placeholder, const std::string& by) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), by);
}

}  // namespace

// The file is read as the enabler reads a configuration it is to apply, so that the patchbay never takes for its
// document a file the network would refuse: one whose values no network can take reads here as the enabler says
// why, where the patchbay's own reader would take the values as they come.
std::string ConfigurationFileProblem(const FSSpec& file) {
    FSRef ref;
    UInt8 path[kMaxPath] = {0};
    if (FSpMakeFSRef(&file, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr) {
        return TarnMessageText(patchbay_messages::kFileUnreadable);
    }
    char why[TARN_WRAP_MESSAGE_SIZE] = {0};
    if (WrapCheckConfiguration(reinterpret_cast<const char*>(path), why)) return {};
    return std::string(why) + ".";
}

void ConfigurationFileAlert(const FSSpec& file, const std::string& problem) {
    FileReasonAlert(patchbay_messages::kCannotOpenFile, FileNameOf(file), problem);
}

std::string FileNameOf(const FSSpec& file) {
    UInt8 path[kMaxPath] = {0};
    if (TarnFSpMakePath(&file, path, sizeof path) != noErr)
        return std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
    const std::string text(reinterpret_cast<const char*>(path));
    return text.substr(text.rfind('/') + 1);
}

void FileReasonAlert(short sentence, const std::string& name, const std::string& reason, const std::string& folder) {
    std::string text = TarnMessageText(sentence);
    // The reason first: a file's name may hold anything, "^1" too. A long name gives up its middle, never the
    // reason its room in the alert.
    Replace(text, "^1", reason);
    const std::size_t rest = TarnAlertLength(text) - 2;
    Replace(text, "^0", TarnNameBeside(name, rest));
    TarnMessageBox(text, FolderExplanation(folder), kCaution);
}

std::string FolderExplanation(const std::string& folder) {
    if (folder.empty()) return {};
    std::string text = TarnMessageText(patchbay_messages::kFileFolder);
    // A long path gives up its middle: where it begins and the folder it ends in stay.
    const std::size_t rest = TarnAlertLength(text) - 2;
    Replace(text, "^0", TarnNameBeside(folder, rest));
    return text;
}
