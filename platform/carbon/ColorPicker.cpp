/*
 * Puts a colour choice to the answerer as a question and copies the three chosen components back
 * to the caller.
 */
#include "ColorPicker.h"

#include <cstring>

#include "Alerts.h"
#include "Answerer.h"

namespace {

// RGBColor's layout: red, green, blue, 16 bits each.
constexpr std::size_t kRGBColorBytes = 3 * sizeof(UInt16);

}  // namespace

Boolean GetColor(Point, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
    if (outColor == nullptr) return false;
    // The question starts from black when inColor is null.
    UInt16 components[3] = {0, 0, 0};
    // ColorPicker.h only declares RGBColor, so its components are copied as six bytes, not by
    // field.
    if (inColor != nullptr) std::memcpy(components, inColor, kRGBColorBytes);
    platform::Question question;
    question.kind = platform::QuestionKind::Color;
    question.text = TarnUtf8FromPascal(prompt);
    question.colour = platform::RGB16{components[0], components[1], components[2]};
    const platform::Answer answer = platform::Ask(question);
    if (answer.choice != 0) return false;
    const UInt16 chosen[3] = {answer.colour.red, answer.colour.green, answer.colour.blue};
    std::memcpy(outColor, chosen, kRGBColorBytes);
    return true;
}
