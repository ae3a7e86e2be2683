// Making views from layouts. A layout ('PPob' id) is a builder function registered by id that writes the layout
// records (PPobLayout); RidL ids are lists of pane ids whose controls a listener hears.
#pragma once

#include <vector>

#include "PPTypes.h"

class LCommander;
class LListener;
class LPane;
class LStream;
class LView;
class PPobLayout;

using PPobBuilderFunc = void (*)(PPobLayout& layout);

class UReanimator {
public:
    // A second registration of an id replaces the first; null forgets it.
    static void RegisterLayout(ResIDT id, PPobBuilderFunc builder);
    static void RegisterListenerList(ResIDT id, const std::vector<PaneIDT>& paneIDs);
    // Stand-in extension: the builder of layout id (with the Japanese fallback of ReadObjects), null for an unknown
    // id; a reader outside the program (a run that clicks a pane where the layout puts it) reads its records.
    static PPobBuilderFunc TarnLayoutBuilder(ResIDT id);

    // Makes the objects of layout id inside super (null: a top-level object such as a window), their
    // commanders under commander, finishes them and returns the first object made. Ids of 10000 and more that
    // have no layout of their own (the Japanese layouts) fall back to id - 10000. Throws LException(-192,
    // resNotFound) for an unknown layout.
    static LPane* ReadObjects(ResIDT id, LView* super, LCommander* commander);
    static LPane* ReadObjects(LStream& stream, LView* super, LCommander* commander);
    template <class T>
    static T* CreateView(ResIDT id, LView* super, LCommander* commander) {
        return dynamic_cast<T*>(ReadObjects(id, super, commander));
    }
    static LPane* CreateView(ResIDT id, LView* super, LCommander* commander) {
        return ReadObjects(id, super, commander);
    }

    // Adds the listener to every broadcaster among the panes that list id names inside view; ids without
    // such a pane are skipped.
    static void LinkListenerToControls(LListener* listener, LView* view, ResIDT listID);
};
