/*
 * Copies a colour table's entries into one variable-length block behind a separately allocated
 * master pointer, and frees both again.
 */
#include "QDColorTables.h"

#include <cstddef>
#include <new>

#include "MacErrors.h"
#include "detail/Artwork.h"
#include "detail/Port.h"

using namespace platform::qd;

CTabHandle GetCTable(SInt16 id) {
    const std::vector<RGBColor> colours = ColorTableOf(id);
    if (colours.empty()) {
        SetQDError(resNotFound);
        return nullptr;
    }
    SetQDError(noErr);
    // The entries run on past ctTable[0], as the record is laid out in the resource.
    const std::size_t bytes = offsetof(ColorTable, ctTable) + colours.size() * sizeof(ColorSpec);
    auto* table = static_cast<ColorTable*>(::operator new(bytes));
    table->ctSeed = id;
    table->ctFlags = 0;
    // ctSize holds the last index, not the count: 256 colours give 255. The empty case has already
    // returned.
    table->ctSize = static_cast<SInt16>(colours.size() - 1);
    ColorSpec* entries = table->ctTable;
    for (std::size_t i = 0; i < colours.size(); ++i) entries[i] = ColorSpec{static_cast<SInt16>(i), colours[i]};
    return new ColorTable*(table);
}

void DisposeCTable(CTabHandle table) {
    // The block came from raw operator new, so it goes back the same way, before its master
    // pointer.
    if (table == nullptr) return;
    ::operator delete(*table);
    delete table;
}
