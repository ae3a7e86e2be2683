/*
 * Builds the table of resource numbers for a language and keeps the system's own in a
 * function-local static.
 */
#include "PatchbayResourceIds.h"

#include "Script.h"

PatchbayResourceIds PatchbayResourceIdsFor(std::int32_t language) {
    const std::int16_t offset = language == langJapanese ? 10000 : 0;
    auto local = [offset](std::int16_t plain) { return static_cast<std::int16_t>(plain + offset); };
    // Values reach the fields by position, so both orders must match: local(4000) fills
    // GET_ABOUT_ID, 14000 on a Japanese system.
    return PatchbayResourceIds{
        local(128),  local(128),  local(1000), local(2100), local(2400), local(3000),
        local(3001), local(3002), local(3003), local(3004), local(3100), local(3110),
        local(3700), local(4000), local(4001), local(4010), local(501),  local(502),
    };
}

const PatchbayResourceIds& PatchbayResources() {
    static const PatchbayResourceIds ids = PatchbayResourceIdsFor(GetScriptVariable(smSystemScript, smScriptLang));
    return ids;
}
