// The journal of what a program put before the person (Answerer.h): one line per alert or note, appended with one
// write so that programs sharing a journal never interleave within a line.
#include "Journal.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::detail {
namespace {

// One line of the journal holds one text; its own line breaks would make two. A break is a line feed, a carriage
// return (the Mac's, which the patchbay puts between a message and the device it names) or both together; each
// keeps the lines apart as " / ".
std::string oneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') line += " / ";
        else line += c;
    }
    return line;
}

}  // namespace

void journal(const std::string& caption, const std::string& text) {
    const char* file = std::getenv("TARN_ALERT_JOURNAL");
    if (file == nullptr || *file == '\0') return;
    const std::string line = std::string(program_invocation_short_name) + "[" + std::to_string(getpid()) + "] " +
                             oneLine(caption) + ": " + oneLine(text) + "\n";
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // a journal that cannot be written takes nothing from the program
    ssize_t written = 0;
    do {
        written = write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    close(fd);
}

}  // namespace platform::detail
