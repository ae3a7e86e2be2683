// A device model's parameters as a scenario gives them, read by name. Each read marks the key as used, so the
// loader can refuse keys no model reads; a value of the wrong form becomes an error that names the key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace fwsim {

class ModelParams {
public:
    struct Impl;

    ModelParams();
    explicit ModelParams(std::shared_ptr<Impl> impl);
    ~ModelParams();

    bool has(const std::string& key) const;
    // A number, or a string of hexadecimal digits with or without "0x".
    UInt64 hex(const std::string& key, UInt64 fallback) const;
    UInt32 integer(const std::string& key, UInt32 fallback) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    bool flag(const std::string& key, bool fallback) const;
    // One of the allowed words.
    std::string choice(const std::string& key, const std::vector<std::string>& allowed, const std::string& fallback) const;

    // The first fault found while reading ("maxRec: expected an integer from 0 to 14"), or empty.
    std::string error() const;
    void fail(const std::string& message) const;
    std::vector<std::string> unreadKeys() const;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace fwsim
