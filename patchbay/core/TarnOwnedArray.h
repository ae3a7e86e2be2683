// An array of model objects allocated with new[], adopted by its holder. The element count lives apart, with
// the holder, and releasing the array leaves it alone; lookups check the index against that count.
#pragma once

#include <cstdint>
#include <memory>

template <typename T>
class TarnOwnedArray {
public:
    void Adopt(T* array) {
        if (array != m_array.get()) m_array.reset(array);
    }
    void Release() { m_array.reset(); }
    // Lets go of the array without destroying it: another holder has taken it over.
    void Detach() { (void)m_array.release(); }
    T* Get() const { return m_array.get(); }
    // Element i, or null when there is no array or i is not below count.
    T* At(std::uint32_t i, std::uint32_t count) const { return (m_array && i < count) ? &m_array[i] : nullptr; }

private:
    std::unique_ptr<T[]> m_array;
};
