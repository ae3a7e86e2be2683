/*
 * Looks texts up in the main bundle and fills them in one left-to-right pass; inserted text is not
 * scanned again, so a % or # inside it stays.
 */
#include "LocalizedText.h"

#include <cctype>

#include "NSBundle.h"

std::string localizedString(const std::string& key) {
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle != nullptr ? bundle->localizedStringForKey(key, "", "") : key;
}

std::string formatText(const std::string& format, const std::vector<std::string>& arguments) {
    std::string text;
    std::size_t next = 0;
    auto argument = [&arguments](std::size_t index) {
        return index < arguments.size() ? arguments[index] : std::string();
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            text += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t position = 0;
        // The bound keeps a long digit run from overflowing: "%1000$s" stops at 100 with a 0 left,
        // so it is not positional and stays literal.
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) != 0 && position < 100)
            position = position * 10 + static_cast<std::size_t>(format[j++] - '0');
        const bool positional = j > i + 1 && j < format.size() && format[j] == '$';
        if (positional) ++j;
        if ((positional || j == i + 1) && j < format.size() && (format[j] == 's' || format[j] == '@')) {
            // "%0$s" wraps to a huge index, which the bounds check turns into empty text;
            // positional marks do not advance next.
            text += positional ? argument(position - 1) : argument(next++);
            i = j;
            continue;
        }
        // Only the % is copied; later turns copy the rest, so "%d" comes out unchanged.
        text += format[i];
    }
    return text;
}

std::string replaceMarks(const std::string& text, const std::string& insert) {
    std::string result;
    for (char c : text) {
        if (c == '#') result += insert;
        else result += c;
    }
    return result;
}
