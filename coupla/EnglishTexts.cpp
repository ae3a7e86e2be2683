#include "EnglishTexts.h"

#include <cstring>

namespace {

struct Mended {
    const char* context;
    const char* source;
    const char* english;
};

// Context (the class whose tr() asks), the system's text, and how it reads in English.
constexpr Mended kMended[] = {
    {"MainMenu", "About.", "About TarnCoupla"},
};

}  // namespace

QString EnglishTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    if (context == nullptr || sourceText == nullptr) return {};
    for (const Mended& row : kMended) {
        if (std::strcmp(row.context, context) == 0 && std::strcmp(row.source, sourceText) == 0) {
            return QString::fromUtf8(row.english);
        }
    }
    return {};  // the system's own text
}
