#include "UiForm.h"

#include <regex>
#include <stdexcept>
#include <vector>

#include "StudioProcesses.h"

namespace studiotest {

namespace {

int number(const std::string& text, const std::string& tag) {
    std::smatch match;
    return std::regex_search(text, match, std::regex("<" + tag + ">\\s*(-?\\d+)\\s*</" + tag + ">"))
               ? std::stoi(match[1].str())
               : 0;
}

}  // namespace

UiForm::UiForm(const std::string& path) : m_path(path) {
    const std::string text = readFile(path);
    // Each widget's own properties lie between its opening tag and its first child widget (or its end); its
    // geometry is within its parent's.
    struct Open {
        std::string name;
        PaneBox box;
        bool placed = false;
    };
    std::vector<Open> open;
    const std::regex tag("<widget\\b[^>]*\\bname=\"([^\"]*)\"[^>]*>|</widget>|<rect>[\\s\\S]*?</rect>|"
                         "<property name=\"controlSignature\"[^>]*>\\s*<string>([^<]*)</string>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string found = it->str();
        if (found.rfind("<widget", 0) == 0) {
            open.push_back({(*it)[1].str(), {}, false});
        } else if (found == "</widget>") {
            if (open.empty()) throw std::runtime_error(path + ": a widget ends that never began");
            open.pop_back();
        } else if (found.rfind("<rect>", 0) == 0) {
            if (open.empty() || open.back().placed) continue;
            const int x = number(found, "x");
            const int y = number(found, "y");
            PaneBox box{x, y, x + number(found, "width"), y + number(found, "height")};
            // The window itself lies at the screen's origin as far as its widgets are concerned.
            if (open.size() == 1) {
                m_width = box.width();
                m_height = box.height();
                box = PaneBox{0, 0, m_width, m_height};
            } else {
                box = box.movedBy(open[open.size() - 2].box.left, open[open.size() - 2].box.top);
            }
            open.back().box = box;
            open.back().placed = true;
            m_byName[open.back().name] = box;
        } else if (!open.empty()) {
            m_signatures[(*it)[2].str()] = open.back().name;
        }
    }
    if (m_width == 0 || m_height == 0) throw std::runtime_error(path + " holds no window");
}

PaneBox UiForm::widget(const std::string& name) const {
    if (auto found = m_byName.find(name); found != m_byName.end()) return found->second;
    if (auto found = m_signatures.find(name); found != m_signatures.end() && m_byName.count(found->second) != 0)
        return m_byName.at(found->second);
    throw std::runtime_error(m_path + " has no widget \"" + name + "\"");
}

}  // namespace studiotest
