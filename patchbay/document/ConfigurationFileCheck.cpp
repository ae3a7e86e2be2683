#include "ConfigurationFileCheck.h"

#include <sys/stat.h>

#include <cstdio>

#include "CExXMLTrees.h"
#include "CFURL.h"
#include "CFXMLParser.h"
#include "TarnMessageBox.h"

namespace {

constexpr UInt16 kCaution = 0x30;
// A file's path is at most the Mac's 1024 bytes.
constexpr std::size_t kMaxPath = 1024;
// Messages of the patchbay's message list: the sentence with ^0 for the file's name and ^1 for the reason, and
// the reasons.
constexpr short kMsgCannotOpenFile = 85;
constexpr short kMsgFileEmpty = 86;
constexpr short kMsgNotAConfiguration = 87;
constexpr short kMsgFileUnreadable = 88;

std::string NameOf(const FSSpec& file) { return std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]); }

// What the document's reader asks of a file before it reads anything: that it parses as XML and holds a
// configuration root. Past that the reader takes whatever the file holds, so this is all that can fail; it costs
// the parse alone, a small part of reading the devices out of the tree.
bool ParsesAsConfiguration(const FSRef& ref) {
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    if (url == nullptr) return false;
    CFXMLTreeRef document =
        CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion);
    CFRelease(url);
    if (document == nullptr) return false;
    const bool rooted = CExXMLTrees(document).GetRoot() != nullptr;
    CFRelease(document);
    return rooted;
}

void Replace(std::string& text, const std::string& placeholder, const std::string& by) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), by);
}

}  // namespace

std::string ConfigurationFileProblem(const FSSpec& file) {
    FSRef ref;
    UInt8 path[kMaxPath] = {0};
    if (FSpMakeFSRef(&file, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr) {
        return TarnMessageText(kMsgFileUnreadable);
    }
    struct stat status {};
    if (::stat(reinterpret_cast<const char*>(path), &status) != 0 || !S_ISREG(status.st_mode)) {
        return TarnMessageText(kMsgFileUnreadable);
    }
    if (std::FILE* stream = std::fopen(reinterpret_cast<const char*>(path), "r")) {
        std::fclose(stream);
    } else {
        return TarnMessageText(kMsgFileUnreadable);
    }
    if (status.st_size == 0) return TarnMessageText(kMsgFileEmpty);
    if (!ParsesAsConfiguration(ref)) return TarnMessageText(kMsgNotAConfiguration);
    return {};
}

void ConfigurationFileAlert(const FSSpec& file, const std::string& problem) {
    std::string text = TarnMessageText(kMsgCannotOpenFile);
    // The reason first: a file's name may hold anything, "^1" too.
    Replace(text, "^1", problem);
    Replace(text, "^0", NameOf(file));
    TarnMessageBox(text, kCaution);
}
