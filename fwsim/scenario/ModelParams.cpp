/*
 * Looks up one device's parameters in a JSON object, giving the caller's fallback for an absent
 * key. The shared Impl collects which keys were asked for and the first fault met. A value of the
 * wrong form is recorded and replaced by the fallback rather than thrown, so the caller has to
 * check error() and then unreadKeys() after the model's factory has done its reads.
 */
#include "fwsim/scenario/ModelParams.h"

#include <QJsonArray>
#include <QJsonValue>
#include <cmath>

#include "fwsim/scenario/ModelParamsImpl.h"

namespace fwsim {

namespace {
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53
}

// More than 16 digits would not fit in 64 bits, so the length is checked before the conversion;
// that early refusal leaves value untouched.
bool parseHex(const QString& text, UInt64& value) {
    QString digits = text.trimmed();
    if (digits.startsWith("0x", Qt::CaseInsensitive)) digits = digits.mid(2);
    if (digits.isEmpty() || digits.size() > 16) return false;
    bool ok = false;
    value = digits.toULongLong(&ok, 16);
    return ok;
}

ModelParams::ModelParams() : m_impl(std::make_shared<Impl>()) {}
ModelParams::ModelParams(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ModelParams::~ModelParams() = default;

// Does not mark the key as read: one that is only tested here still turns up in unreadKeys().
bool ModelParams::has(const std::string& key) const { return m_impl->object.contains(QString::fromStdString(key)); }

void ModelParams::fail(const std::string& message) const {
    // The first fault wins, so a later one that follows from it cannot hide the cause.
    if (m_impl->error.empty()) m_impl->error = message;
}

std::string ModelParams::error() const { return m_impl->error; }

std::vector<std::string> ModelParams::unreadKeys() const {
    std::vector<std::string> out;
    for (const QString& key : m_impl->object.keys())
        if (!m_impl->read.count(key.toStdString())) out.push_back(key.toStdString());
    return out;
}

// The JSON type decides the base: the string "4096" is read as hexadecimal and gives 16534, the
// number 4096 stays 4096.
UInt64 ModelParams::hex(const std::string& key, UInt64 fallback) const {
    m_impl->read.insert(key);
    const QJsonValue v = m_impl->object.value(QString::fromStdString(key));
    if (v.isUndefined()) return fallback;
    UInt64 value = 0;
    if (v.isString() && parseHex(v.toString(), value)) return value;
    const double d = v.toDouble(-1);
    // Above 2^53 a double skips integers, so larger values have to be written as strings.
    if (v.isDouble() && d >= 0 && d <= kLargestExactInteger && std::floor(d) == d) return static_cast<UInt64>(d);
    fail(key + ": expected a hexadecimal string such as \"0x4C7E15\" or a non-negative integer");
    return fallback;
}

UInt32 ModelParams::integer(const std::string& key, UInt32 fallback) const {
    m_impl->read.insert(key);
    const QJsonValue v = m_impl->object.value(QString::fromStdString(key));
    if (v.isUndefined()) return fallback;
    const double d = v.toDouble(-1);
    if (v.isDouble() && d >= 0 && d <= 4294967295.0 && std::floor(d) == d) return static_cast<UInt32>(d);
    fail(key + ": expected a non-negative integer");
    return fallback;
}

std::string ModelParams::text(const std::string& key, const std::string& fallback) const {
    m_impl->read.insert(key);
    const QJsonValue v = m_impl->object.value(QString::fromStdString(key));
    if (v.isUndefined()) return fallback;
    if (v.isString()) return v.toString().toStdString();
    fail(key + ": expected a string");
    return fallback;
}

bool ModelParams::flag(const std::string& key, bool fallback) const {
    m_impl->read.insert(key);
    const QJsonValue v = m_impl->object.value(QString::fromStdString(key));
    if (v.isUndefined()) return fallback;
    if (v.isBool()) return v.toBool();
    fail(key + ": expected true or false");
    return fallback;
}

std::string ModelParams::choice(const std::string& key, const std::vector<std::string>& allowed,
                                const std::string& fallback) const {
    const std::string value = text(key, fallback);
    // The fallback goes through this check too, so it must itself be one of the allowed words, or
    // an absent key becomes a fault.
    for (const std::string& word : allowed)
        if (word == value) return value;
    std::string list;
    for (const std::string& word : allowed) list += (list.empty() ? "\"" : ", \"") + word + "\"";
    fail(key + ": expected one of " + list);
    return fallback;
}

}  // namespace fwsim
