// Keys a person typed to a window of the program before an alert came up (Ctrl+Q pressed while the patchbay's Apply
// waited on the network: the X server gives a key to the window that has the keyboard then, and the program takes it
// in only once it is free again, when the alert already blocks that window). Qt drops what a blocked window is
// given. While one of these lives, such keys are kept, and once it has gone (the alert answered) they are given to
// their windows again, as the Mac takes keys from its queue after an alert. A key typed to the alert is the alert's.
// On X only (libxcb); elsewhere nothing is kept.
#pragma once

#include <memory>

namespace detail {

class StKeysForBlockedWindowsKept {
public:
    StKeysForBlockedWindowsKept();
    ~StKeysForBlockedWindowsKept();
    StKeysForBlockedWindowsKept(const StKeysForBlockedWindowsKept&) = delete;
    StKeysForBlockedWindowsKept& operator=(const StKeysForBlockedWindowsKept&) = delete;

private:
    struct Keeper;
    std::unique_ptr<Keeper> mKeeper;
};

}  // namespace detail
