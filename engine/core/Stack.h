#pragma once
// qel::Stack<T>: a last-in-first-out array of plain values, and qel::StackObject<T>, a stack of
// object pointers that owns its objects.
//
// A stack made with a maximum count above 0 is fixed: it allocates that many slots at once and
// refuses pushes beyond them. A maximum of 0 makes a growing stack that grows by one slot per push
// and frees its array when it becomes empty. Items are copied as raw bytes (T must be trivially
// copyable). Not locked: one thread at a time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Property.h"

namespace qel {

template <class T>
class Stack {
    static_assert(std::is_trivially_copyable_v<T>, "stack items are copied as raw bytes");

public:
    // max_count 0 makes a growing stack; a negative count counts as 0.
    explicit Stack(int32_t max_count_in = 0) {
        Count.template Bind<&Stack::GetCount>(this);
        MaxCount.template Bind<&Stack::GetMaxCount, &Stack::SetMaxCount>(this);
        if (max_count_in > 0 && Reallocate(max_count_in)) {
            max_count = max_count_in;
            allocated = max_count_in;
        }
    }
    virtual ~Stack() { std::free(items); }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // Takes the top item into out; false when empty.
    virtual bool Pop(T& out) {
        if (count == 0) return false;
        --count;
        std::memcpy(static_cast<void*>(&out), static_cast<const void*>(items + count), sizeof(T));
        if (count == 0 && max_count == 0) FreeArray();
        return true;
    }

    virtual void Clear() {
        if (max_count == 0) FreeArray();
        count = 0;
    }

    // Becomes a copy of other (its maximum and its items). An empty other leaves this stack empty.
    virtual void CopyFrom(const Stack& other) {
        if (&other == this) return;
        Clear();
        if (other.count == 0) return;
        int32_t slots = other.max_count > 0 ? other.max_count : other.count;
        if (!Reallocate(slots)) return;
        max_count = other.max_count;
        allocated = slots;
        count = other.count;
        std::memcpy(static_cast<void*>(items), static_cast<const void*>(other.items),
                    sizeof(T) * static_cast<std::size_t>(count));
    }

    // False when a fixed stack is full (or the array cannot grow).
    bool Push(const T& item) {
        if (max_count > 0) {
            if (count >= max_count) return false;
        } else if (allocated < count + 1) {
            if (!Reallocate(count + 1)) return false;
            allocated = count + 1;
        }
        std::memcpy(static_cast<void*>(items + count), static_cast<const void*>(&item), sizeof(T));
        ++count;
        return true;
    }

    // The item at index (0 is the bottom); null, with a log line, outside the stack.
    T* GetItem(int32_t index) const {
        if (index >= 0 && index < count) return items + index;
        LogInfo(u"从堆栈中按索引<%d>取数据，超出正常范围<%d>", index, count);
        return nullptr;
    }

    int32_t GetCount() const { return count; }
    int32_t GetMaxCount() const { return max_count; }

    // Makes the stack fixed with n slots, keeping the bottom n items. n <= 0 changes nothing.
    void SetMaxCount(int32_t n) {
        if (n <= 0) return;
        if (!Reallocate(n)) return;
        max_count = n;
        allocated = n;
        if (count > n) count = n;
    }

    // The item count, read-only.
    Property<int> Count;
    // The maximum count (0: growing); setting it runs SetMaxCount.
    Property<int> MaxCount;

protected:
    bool Reallocate(int32_t slots) {
        void* grown = std::realloc(static_cast<void*>(items), sizeof(T) * static_cast<std::size_t>(slots));
        if (grown == nullptr) return false;
        items = static_cast<T*>(grown);
        return true;
    }

    void FreeArray() {
        std::free(items);
        items = nullptr;
        allocated = 0;
    }

    int32_t max_count = 0;
    int32_t allocated = 0;
    int32_t count = 0;
    T* items = nullptr;
};

template <class T>
class StackObject : public Stack<T*> {
public:
    explicit StackObject(int32_t max_count_in = 0) : Stack<T*>(max_count_in) {}
    ~StackObject() override { StackObject::Clear(); }

    // Deletes the stacked objects from the top down (null entries skipped), then empties the stack.
    void Clear() override {
        while (this->count > 0) {
            T* object = this->items[--this->count];
            delete object;
        }
        Stack<T*>::Clear();
    }
};

}  // namespace qel
