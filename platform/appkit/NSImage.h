// Images read from files (any format Qt reads), with the size they are drawn at and an optional name by which
// imageNamed finds them again.
#pragma once

#include <string>

#include <QImage>

struct NSSize {
    double width = 0;
    double height = 0;
};

class NSImage {
public:
    // Reads a Mac path (under the system root); an unreadable file gives an image that is not valid.
    explicit NSImage(const std::string& macPath);
    ~NSImage();
    NSImage(const NSImage&) = delete;
    NSImage& operator=(const NSImage&) = delete;

    // The named image, or null.
    static NSImage* imageNamed(const std::string& name);

    bool isValid() const { return !m_image.isNull(); }
    // Names the image (false when another image already has the name); an image has at most one name.
    bool setName(const std::string& name);
    const std::string& name() const { return m_name; }
    void setScalesWhenResized(bool scales) { m_scales = scales; }
    bool scalesWhenResized() const { return m_scales; }
    void setSize(NSSize size) { m_size = size; }
    // The size set, else the file's size in pixels.
    NSSize size() const;
    // The picture at its size: scaled when it scales, else the file's pixels.
    QImage image() const;

private:
    QImage m_image;
    std::string m_name;
    bool m_scales = false;
    NSSize m_size;
};
