/*
 * Builds a tree of panes and commanders from a stream of tagged records. A registered builder
 * writes the records, and ReadObjects reads them back one by one, handing each object's data to
 * the registrar. Nesting travels through the default view and default commander, which are global:
 * a begin record moves them inward, an end record moves them back, and a guard restores the
 * caller's values at the end. Once the whole stream has been read, the panes are finished in
 * reverse order. Listener lists are kept in a similar table and use the same id fallback.
 */
#include "UReanimator.h"

#include <map>

#include "LBroadcaster.h"
#include "LException.h"
#include "LView.h"
#include "PPobLayout.h"
#include "UPPobFormat.h"
#include "URegistrar.h"

namespace {

std::map<ResIDT, PPobBuilderFunc>& layouts() {
    static std::map<ResIDT, PPobBuilderFunc> table;
    return table;
}

std::map<ResIDT, std::vector<PaneIDT>>& listenerLists() {
    static std::map<ResIDT, std::vector<PaneIDT>> table;
    return table;
}

// The Japanese resources are the English ones 10000 higher unless a program registers its own.
template <typename Map>
auto findLocalised(Map& map, ResIDT id) {
    // An exact match wins. Otherwise 10128 is looked up again as 128, while an unknown 128 gets no
    // second try.
    auto found = map.find(id);
    if (found == map.end() && id >= 10000) {
        found = map.find(static_cast<ResIDT>(id - 10000));
    }
    return found;
}

// Restores the defaults the layout changed as it nested, also when making an object throws.
class StDefaults {
public:
    StDefaults()
        : mView(LPane::GetDefaultView()),
          mCommander(LCommander::GetDefaultCommander()),
          mAttachable(LAttachable::GetDefaultAttachable()) {}
    // Runs on a normal return and on a throw alike, so a broken layout cannot leave later panes
    // attached to one of its views.
    ~StDefaults() {
        LPane::SetDefaultView(mView);
        LCommander::SetDefaultCommander(mCommander);
        LAttachable::SetDefaultAttachable(mAttachable);
    }
    StDefaults(const StDefaults&) = delete;
    StDefaults& operator=(const StDefaults&) = delete;

private:
    LView* mView;
    LCommander* mCommander;
    LAttachable* mAttachable;
};

}  // namespace

void UReanimator::RegisterLayout(ResIDT id, PPobBuilderFunc builder) {
    if (builder == nullptr) {
        // Erasing instead of storing null means that an entry found in the table has a builder
        // that can be called.
        layouts().erase(id);
    } else {
        layouts()[id] = builder;
    }
}

void UReanimator::RegisterListenerList(ResIDT id, const std::vector<PaneIDT>& paneIDs) {
    listenerLists()[id] = paneIDs;
}

PPobBuilderFunc UReanimator::TarnLayoutBuilder(ResIDT id) {
    const auto found = findLocalised(layouts(), id);
    return found == layouts().end() ? nullptr : found->second;
}

LPane* UReanimator::ReadObjects(ResIDT id, LView* super, LCommander* commander) {
    const auto found = findLocalised(layouts(), id);
    if (found == layouts().end()) {
        throw LException(err_ResourceNotFound);
    }
    PPobLayout layout;
    // The builder runs anew on each call and fills a fresh layout, so every call makes its own
    // objects.
    found->second(layout);
    return ReadObjects(layout.Finish(), super, commander);
}

LPane* UReanimator::ReadObjects(LStream& stream, LView* super, LCommander* commander) {
    // Must come before the two Set calls below, because it records the defaults that they replace.
    StDefaults keep;
    LPane::SetDefaultView(super);
    LCommander::SetDefaultCommander(commander);

    struct Level {
        LView* view;
        LCommander* commander;
    };
    std::vector<Level> levels;
    LPane* first = nullptr;
    LPane* lastPane = nullptr;
    LCommander* lastCommander = nullptr;
    std::vector<LPane*> made;
    for (;;) {
        UInt32 tag = 0;
        stream >> tag;
        if (tag == tag_End) {
            break;
        }
        if (tag == tag_BeginSubs) {
            // Saves the defaults before they move inward, whether or not they change below, so
            // that each end record has exactly one level to pop.
            levels.push_back({LPane::GetDefaultView(), LCommander::GetDefaultCommander()});
            // If the last pane is not a view, the cast gives null and the following objects go
            // into the view that is already the default.
            if (auto* view = dynamic_cast<LView*>(lastPane)) {
                LPane::SetDefaultView(view);
            }
            // Until some object has made a commander, the one passed in by the caller stays the
            // default.
            if (lastCommander != nullptr) {
                LCommander::SetDefaultCommander(lastCommander);
            }
        } else if (tag == tag_EndSubs) {
            if (levels.empty()) {
                throw LException(-50, "layout ends more views than it begins");
            }
            LPane::SetDefaultView(levels.back().view);
            LCommander::SetDefaultCommander(levels.back().commander);
            levels.pop_back();
        } else if (tag == tag_ObjectData) {
            SInt32 length = 0;
            ClassIDT classID = 0;
            stream >> length >> classID;
            // The marker already stands after the class id, so length covers only the data. In a
            // 100-byte stream with the marker at 40, a length of 60 passes and 61 throws. A
            // negative length has to be caught before the cast below makes it a huge size.
            if (length < 0 || length > stream.GetLength() - stream.GetMarker()) {
                throw LException(-50, "layout object runs past the end");
            }
            std::vector<UInt8> data(static_cast<std::size_t>(length));
            if (length > 0) {
                stream.ReadBlock(data.data(), length);
            }
            // Each object reads from a copy of its own data, so a class that reads less than its
            // record holds does not shift the records after it. The copy ends with this pass of
            // the loop, so an object must not keep the stream.
            LDataStream objectStream(data.data(), length);
            const SCreatedObject created = URegistrar::CreateObject(classID, &objectStream);
            // An object may be a pane, a commander or both, so the two are followed separately.
            if (created.pane != nullptr) {
                lastPane = created.pane;
                made.push_back(created.pane);
                // The first pane made is the outermost one of the layout and becomes the result; a
                // layout without panes returns null.
                if (first == nullptr) {
                    first = created.pane;
                }
            }
            if (created.commander != nullptr) {
                lastCommander = created.commander;
            }
        } else {
            throw LException(-50, "unknown layout record");
        }
    }
    // Sub panes finish before the views that hold them.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        (*it)->FinishCreate();
    }
    return first;
}

void UReanimator::LinkListenerToControls(LListener* listener, LView* view, ResIDT listID) {
    if (listener == nullptr || view == nullptr) {
        return;
    }
    const auto found = findLocalised(listenerLists(), listID);
    if (found == listenerLists().end()) {
        return;
    }
    for (PaneIDT id : found->second) {
        // The cast goes sideways from pane to broadcaster, and gives null both for a pane that
        // does not broadcast and for an id that was not found.
        if (auto* broadcaster = dynamic_cast<LBroadcaster*>(view->FindPaneByID(id))) {
            broadcaster->AddListener(listener);
        }
    }
}
