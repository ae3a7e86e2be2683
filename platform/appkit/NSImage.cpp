/*
 * Loads a picture through Qt and lets other code find it again by name. The name table is shared
 * by the whole process and only borrows its pointers: setName enters an image and the destructor
 * takes it out. One mutex guards the table.
 */
#include "NSImage.h"

#include <map>
#include <mutex>

#include <QString>

#include "HostPath.h"

namespace {

std::mutex g_namesMutex;
std::map<std::string, NSImage*>& names() {
    static std::map<std::string, NSImage*> table;
    return table;
}

}  // namespace

NSImage::NSImage(const std::string& macPath) : m_image(QString::fromStdString(platform::HostPath(macPath))) {}

NSImage::~NSImage() {
    if (m_name.empty()) return;
    std::lock_guard lock(g_namesMutex);
    names().erase(m_name);
}

NSImage* NSImage::imageNamed(const std::string& name) {
    std::lock_guard lock(g_namesMutex);
    auto found = names().find(name);
    return found == names().end() ? nullptr : found->second;
}

bool NSImage::setName(const std::string& name) {
    std::lock_guard lock(g_namesMutex);
    if (name == m_name) return true;
    // The image's own name has returned above, so a match here belongs to another image; the
    // refusal leaves the old name in place.
    if (!name.empty() && names().count(name) != 0) return false;
    if (!m_name.empty()) names().erase(m_name);
    m_name = name;
    if (!m_name.empty()) names()[m_name] = this;
    return true;
}

NSSize NSImage::size() const {
    // Both sides must be positive: a set size of 32 by 0 falls back to the pixel size.
    if (m_size.width > 0 && m_size.height > 0) return m_size;
    return NSSize{static_cast<double>(m_image.width()), static_cast<double>(m_image.height())};
}

QImage NSImage::image() const {
    if (!m_scales || m_image.isNull() || m_size.width <= 0 || m_size.height <= 0) return m_image;
    // The casts drop fractions (16.9 becomes 16).
    return m_image.scaled(static_cast<int>(m_size.width), static_cast<int>(m_size.height), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}
