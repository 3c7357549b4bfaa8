#pragma once
// qel::PagedTable<T>: a table with one entry for each UTF-16 unit (0 .. 0xFFFF) that holds only
// the pages of 256 entries that were written to. A page comes into being, its entries
// value-initialised, the first time one of its entries is asked for with At; Find never makes
// one. So a font that draws a few hundred characters keeps a few pages, not 65,536 entries.
// Entries stay where they are for the table's life (pages are never moved or freed before it).
#include <array>
#include <cstdint>
#include <memory>

namespace qel {

template <class T>
class PagedTable {
public:
    static constexpr std::int32_t kPageBits = 8;
    static constexpr std::int32_t kPageSize = 1 << kPageBits;
    static constexpr std::int32_t kPageCount = 0x10000 >> kPageBits;

    // The entry, its page made when it has none yet.
    T& At(char16_t index) {
        std::unique_ptr<T[]>& page = pages_[std::size_t(index >> kPageBits)];
        if (!page) page = std::make_unique<T[]>(kPageSize);
        return page[std::size_t(index & (kPageSize - 1))];
    }
    // The entry, or null when its page was never made.
    T* Find(char16_t index) const {
        const std::unique_ptr<T[]>& page = pages_[std::size_t(index >> kPageBits)];
        return page ? &page[std::size_t(index & (kPageSize - 1))] : nullptr;
    }
    // The number of pages made.
    std::int32_t GetPageCount() const {
        std::int32_t count = 0;
        for (const auto& page : pages_) count += page ? 1 : 0;
        return count;
    }
    // Frees every page.
    void Clear() {
        for (auto& page : pages_) page.reset();
    }

private:
    std::array<std::unique_ptr<T[]>, kPageCount> pages_{};
};

}  // namespace qel
