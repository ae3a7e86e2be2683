// Lists: items numbered from 1; with a comparator the list is kept sorted as items are added.
#pragma once

#include <algorithm>
#include <vector>

#include "PPTypes.h"

class LComparator {
public:
    LComparator() = default;
    LComparator(const LComparator&) = default;
    LComparator& operator=(const LComparator&) = default;
    virtual ~LComparator() = default;
    // Less than, equal to or greater than 0 as the first item sorts before, with or after the second.
    virtual SInt32 Compare(const void* a, const void* b, UInt32 sizeA, UInt32 sizeB) const;
};

template <class T>
class TArray {
public:
    static constexpr SInt32 index_Bad = 0;
    static constexpr SInt32 index_Last = 0x7FFFFFFF;

    TArray() = default;
    // The list uses the comparator (not owned) from now on and keeps itself sorted by it.
    explicit TArray(LComparator* comparator) : mComparator(comparator) {}

    void SetComparator(LComparator* comparator) {
        mComparator = comparator;
        Sort();
    }
    SInt32 GetCount() const { return static_cast<SInt32>(mItems.size()); }
    bool ValidIndex(SInt32 index) const { return index >= 1 && index <= GetCount(); }

    // Added at the index (index_Last: at the end); with a comparator, where it sorts (after equal items).
    SInt32 AddItem(const T& item, SInt32 index = index_Last) {
        if (mComparator != nullptr) {
            auto at = std::upper_bound(mItems.begin(), mItems.end(), item, [this](const T& a, const T& b) {
                return mComparator->Compare(&a, &b, sizeof(T), sizeof(T)) < 0;
            });
            return static_cast<SInt32>(mItems.insert(at, item) - mItems.begin()) + 1;
        }
        const SInt32 at = std::clamp<SInt32>(index, 1, GetCount() + 1);
        mItems.insert(mItems.begin() + (at - 1), item);
        return at;
    }
    void RemoveItemsAt(SInt32 count, SInt32 index) {
        if (!ValidIndex(index) || count <= 0) {
            return;
        }
        const SInt32 n = std::min(count, GetCount() - index + 1);
        mItems.erase(mItems.begin() + (index - 1), mItems.begin() + (index - 1 + n));
    }
    void Remove(const T& item) { RemoveItemsAt(1, FetchIndexOf(item)); }
    void RemoveAllItemsAfter(SInt32 index) { RemoveItemsAt(GetCount(), index + 1); }
    bool FetchItemAt(SInt32 index, T& item) const {
        if (!ValidIndex(index)) {
            return false;
        }
        item = mItems[static_cast<std::size_t>(index - 1)];
        return true;
    }
    T& operator[](SInt32 index) { return mItems.at(static_cast<std::size_t>(index - 1)); }
    const T& operator[](SInt32 index) const { return mItems.at(static_cast<std::size_t>(index - 1)); }
    SInt32 FetchIndexOf(const T& item) const {
        const auto found = std::find(mItems.begin(), mItems.end(), item);
        return found == mItems.end() ? index_Bad : static_cast<SInt32>(found - mItems.begin()) + 1;
    }
    void Sort() {
        if (mComparator != nullptr) {
            std::stable_sort(mItems.begin(), mItems.end(), [this](const T& a, const T& b) {
                return mComparator->Compare(&a, &b, sizeof(T), sizeof(T)) < 0;
            });
        }
    }
    typename std::vector<T>::const_iterator begin() const { return mItems.begin(); }
    typename std::vector<T>::const_iterator end() const { return mItems.end(); }

private:
    std::vector<T> mItems;
    LComparator* mComparator = nullptr;
};
