/*
 * Moves pane info and view info between records and a layout stream, field by field. The fields
 * carry no tags, so each reader and its writer must name the same fields in the same order and
 * change together; otherwise everything read after the difference is shifted.
 */
#include "UPPobFormat.h"

void ReadPaneInfo(LStream& stream, SPaneInfo& info) {
    stream >> info.paneID >> info.width >> info.height >> info.visible >> info.enabled >> info.bindings.left >>
        info.bindings.top >> info.bindings.right >> info.bindings.bottom >> info.left >> info.top >> info.userCon;
    // The super view is not part of the stream, so it is cleared to keep an old pointer from
    // surviving in a reused record.
    info.superView = nullptr;
}

void WritePaneInfo(LStream& stream, const SPaneInfo& info) {
    stream << info.paneID << info.width << info.height << info.visible << info.enabled << info.bindings.left
           << info.bindings.top << info.bindings.right << info.bindings.bottom << info.left << info.top
           << info.userCon;
}

void ReadViewInfo(LStream& stream, SViewInfo& info) {
    stream >> info.imageSize.width >> info.imageSize.height >> info.scrollPos.h >> info.scrollPos.v >>
        info.scrollUnit.h >> info.scrollUnit.v >> info.reconcileOverhang;
}

void WriteViewInfo(LStream& stream, const SViewInfo& info) {
    stream << info.imageSize.width << info.imageSize.height << info.scrollPos.h << info.scrollPos.v
           << info.scrollUnit.h << info.scrollUnit.v << info.reconcileOverhang;
}
