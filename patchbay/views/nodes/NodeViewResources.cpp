#include <QtGlobal>
#include <string>

#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "PatchbayResourceIds.h"
#include "PlugSelectorIds.h"
#include "Script.h"
#include "TarnQuickDraw.h"
#include "TarnResources.h"
#include "UDrawingState.h"

// The compiled-in images live in a static library, so their registration with Qt is asked for by name.
static void InitNodeImages() { Q_INIT_RESOURCE(nodes); }

namespace {

// Picture ids drawn for the boxes and selectors, as runs of first and last id.
struct IdRun {
    SInt16 first;
    SInt16 last;
};
constexpr IdRun kPictureRuns[] = {
    {210, 215},  // selector row markers
    {300, 304},  // node icons by category
    {401, 428},  // plug buttons, group bars and group members
    {600, 636},  // the body and the box frames
    {641, 676},  // the frames of disabled boxes
    {678, 679},  // present, absent
};
constexpr IdRun kColourIconRuns[] = {{200, 205}};

struct TraitsRow {
    SInt16 id;
    SInt16 size;
    Style style;
    RGBColor colour;
};
constexpr TraitsRow kTextTraits[] = {
    {nodeview::kTxtrToolTip, 10, 0, {0, 0, 0}},
    {nodeview::kTxtrOnLight, 9, 0, {0, 0, 0}},
    {nodeview::kTxtrOnDark, 9, 0, {0xFFFF, 0xFFFF, 0xFFFF}},
    {plugselector::kTxtrTitleOnLight, 10, bold, {0, 0, 0}},
    {plugselector::kTxtrTitleOnDark, 10, bold, {0xFFFF, 0xFFFF, 0xFFFF}},
};

template <class Register>
bool RegisterRuns(const IdRun* runs, std::size_t count, const char* prefix, Register registerImage) {
    bool all = true;
    for (std::size_t r = 0; r < count; ++r) {
        for (SInt16 id = runs[r].first; id <= runs[r].last; ++id) {
            const std::string path = std::string(":/nodes/") + prefix + std::to_string(id) + ".png";
            all = registerImage(id, path.c_str()) == noErr && all;
        }
    }
    return all;
}

}  // namespace

bool RegisterNodeViewResources() {
    InitNodeImages();
    bool ok = RegisterRuns(kPictureRuns, std::size(kPictureRuns), "pict", &TarnQDRegisterPicture);
    ok = RegisterRuns(kColourIconRuns, std::size(kColourIconRuns), "cicn", &TarnQDRegisterColorIcon) && ok;
    for (const TraitsRow& row : kTextTraits) {
        TextTraitsRecord traits;
        traits.size = row.size;
        traits.style = row.style;
        traits.color = row.colour;
        UTextTraits::Register(row.id, traits);
    }
    const auto& ids = PatchbayResourceIdsFor(langEnglish);
    ok = TarnRegisterMenu(static_cast<SInt16>(ids.rMENU_DeleteNode), "Node", {"Delete Node"}) && ok;
    return ok;
}
