#pragma once
// qel::ObjectList<T>: a list of object pointers that owns its objects.
//
// Every operation named Delete or Clear, SetObjectCount (and SetCount) when it shrinks, and the
// destructor delete the objects they remove; the Unlink operations remove entries without deleting.
// Null entries are allowed and skipped when deleting. An entry always leaves the list before its
// object is deleted, so an object whose destructor unlinks itself from this list finds itself
// already gone. Not locked: one thread at a time.
#include <type_traits>

#include "engine/core/List.h"

namespace qel {

template <class T>
class ObjectList : public List<T*> {
    using Base = List<T*>;

public:
    // Compares two objects: negative when a goes first.
    using ObjectCompareBinding = MethodBinding<int32_t(T* a, T* b)>;

    ObjectList() = default;
    ~ObjectList() override { DeleteAll(); }

    // Calls the object compare binding stored by SortObjects with the two stored pointers.
    virtual int32_t CompareObjects(T* const* a, T* const* b) { return object_compare(*a, *b); }

    void Clear() override { DeleteAll(); }

    // Removes the entry at index and deletes its object.
    bool Delete(int32_t index) override {
        if (index < 0 || index >= this->count) return false;
        T* object = this->items[index];
        this->RemoveEntry(index);
        delete object;
        return true;
    }

    // Appends n objects made elsewhere in one growth of the array and takes them over; false (and
    // nothing taken) when the array cannot grow.
    bool AdoptObjects(T* const* objects, int32_t n) {
        if (n <= 0) return true;
        if (!this->Reserve(this->count + n)) return false;
        std::memcpy(static_cast<void*>(this->items + this->count), objects, sizeof(T*) * static_cast<std::size_t>(n));
        this->count += n;
        return true;
    }

    // Count through the property behaves as SetObjectCount: no entry is ever left unset.
    void SetCount(int32_t n) override { SetObjectCount(n); }

    // Grows with new default-constructed objects or deletes objects from the end, last first.
    virtual void SetObjectCount(int32_t n) {
        if (n == this->count) return;
        if (n <= 0) {
            DeleteAll();
            return;
        }
        if (n > this->count) {
            if (!this->Reserve(n)) return;
            while (this->count < n) this->items[this->count++] = MakeObject();
            return;
        }
        while (this->count > n) {
            T* object = this->items[--this->count];
            delete object;
        }
        this->Reallocate(n);
    }

    // Appends a new default-constructed object and gives it (null when the array cannot grow).
    virtual T* AddNew() {
        if (!this->Reserve(this->count + 1)) return nullptr;
        T* object = MakeObject();
        this->items[this->count++] = object;
        return object;
    }

    // A negative index counts as 0; at or past the count appends.
    virtual T* InsertNew(int32_t index) {
        if (index < 0) index = 0;
        if (index >= this->count) return AddNew();
        if (!this->OpenGap(index)) return nullptr;
        T* object = MakeObject();
        this->items[index] = object;
        return object;
    }

    // Removes the entry without deleting its object.
    virtual bool Unlink(int32_t index) { return Base::Delete(index); }

    virtual bool UnlinkObject(T* object) {
        int32_t index = FindObject(object);
        if (index < 0) return false;
        this->RemoveEntry(index);
        return true;
    }

    // Forgets every entry without deleting the objects.
    virtual void UnlinkAll() { Base::Clear(); }

    virtual bool DeleteObject(T* object) {
        int32_t index = FindObject(object);
        if (index < 0) return false;
        this->RemoveEntry(index);
        delete object;
        return true;
    }

    // Deletes every object from the last to the first.
    virtual void DeleteAll() {
        while (this->count > 0) {
            T* object = this->items[--this->count];
            delete object;
        }
        Base::Clear();
    }

    // Stores the object compare binding and sorts ascending with the engine's heap sort.
    virtual void SortObjects(ObjectCompareBinding binding) {
        object_compare = binding;
        if (!object_compare.IsSet()) return;
        HeapSort(this->items, this->count, sizeof(T*), HeapSortCompare(&ObjectList::HeapCompareObjects, this));
    }

    // The object at index; null outside the list.
    T* GetObject(int32_t index) const { return index >= 0 && index < this->count ? this->items[index] : nullptr; }

protected:
    ObjectCompareBinding object_compare;

private:
    // Searches from the last entry down for the pointer.
    int32_t FindObject(T* object) const {
        for (int32_t i = this->count - 1; i >= 0; --i) {
            if (this->items[i] == object) return i;
        }
        return -1;
    }

    // Lists of an abstract class cannot make objects; their new entries stay null.
    static T* MakeObject() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return new T();
        } else {
            return nullptr;
        }
    }

    static int32_t HeapCompareObjects(void* list, const void* a, const void* b, int32_t) {
        return static_cast<ObjectList*>(list)->CompareObjects(static_cast<T* const*>(a), static_cast<T* const*>(b));
    }
};

}  // namespace qel
