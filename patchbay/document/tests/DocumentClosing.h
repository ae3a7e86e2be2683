// The ways the application closes its document, each of which first asks whether to save the changes: quitting,
// closing the window, making a new document, opening another file in its place.
#pragma once

#include <ostream>

#include "CRoutaApp.h"
#include "CRoutaDoc.h"
#include "RoutaAppCommands.h"

namespace document_test {

enum class Closing { Quit, Close, New, Open };

inline const char* NameOf(Closing closing) {
    switch (closing) {
        case Closing::Quit: return "Quit";
        case Closing::Close: return "Close";
        case Closing::New: return "New";
        case Closing::Open: return "Open";
    }
    return "";
}

inline void PrintTo(Closing closing, std::ostream* out) { *out << NameOf(closing); }

// Gives the application or the document the command that closes it that way; Open opens `other`.
inline void CloseBy(Closing closing, CRoutaApp& app, CRoutaDoc& document, FSSpec other) {
    switch (closing) {
        case Closing::Quit: app.ObeyCommand(cmd_Quit, nullptr); break;
        case Closing::Close: document.ObeyCommand(cmd_Close, nullptr); break;
        case Closing::New: app.ObeyCommand(cmd_New, nullptr); break;
        case Closing::Open: app.OpenDocument(&other); break;
    }
}

}  // namespace document_test
