/*
 * Converts decimal text through Qt; a failed parse such as "12x" gives 0.
 */
#include "DecimalText.h"

#include <QString>

namespace halshared::detail {

SInt32 decimalValue(const std::string& text) {
    bool ok = false;
    const int value = QString::fromStdString(text).toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace halshared::detail
