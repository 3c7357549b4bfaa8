#pragma once
// qel::ClasList<T>: an owning list of objects with a fixed number of further class lists.
//
// The object list holds every object once and owns it; the class lists only refer to the objects.
// In multi-class mode an object joins every class list i for which IsClassMember(object, i) is
// true; in single-class mode it joins the one list that GetClassIndex gives, and none when that
// index lies outside the class lists. Class lists are always walked from the last to the first.
// Not locked: one thread at a time.
#include <cstdint>
#include <memory>

#include "engine/core/ObjectList.h"

namespace qel {

template <class T>
class ClasList {
public:
    // class_count below 0 counts as 0.
    ClasList(int32_t class_count_in, bool multi_class_in)
        : multi_class(multi_class_in),
          class_count(class_count_in > 0 ? class_count_in : 0),
          class_lists(new List<T*>[class_count > 0 ? class_count : 1]) {}
    // The class lists empty first, then the object list deletes the objects; the arrays stay
    // until the end, so an object that unlinks itself while it is deleted finds empty lists.
    virtual ~ClasList() {
        for (int32_t i = class_count - 1; i >= 0; --i) class_lists[i].Clear();
        objects.DeleteAll();
    }
    ClasList(const ClasList&) = delete;
    ClasList& operator=(const ClasList&) = delete;

    // The class list of an object in single-class mode; -1: none.
    virtual int32_t GetClassIndex(T*) { return -1; }
    // Whether the object belongs to the class list in multi-class mode.
    virtual bool IsClassMember(T*, int32_t) { return false; }

    virtual void Add(T* object) {
        if (multi_class) {
            for (int32_t i = class_count - 1; i >= 0; --i) {
                if (IsClassMember(object, i)) class_lists[i].Append(object);
            }
        } else if (List<T*>* list = GetClassList(GetClassIndex(object))) {
            list->Append(object);
        }
        objects.Append(object);
    }

    // Empties every class list, then deletes every object.
    virtual void Clear() {
        for (int32_t i = class_count - 1; i >= 0; --i) class_lists[i].Clear();
        objects.Clear();
    }

    // Both give whether the object was in the object list.
    virtual bool Unlink(T* object) {
        RemoveFromClassLists(object);
        return objects.UnlinkObject(object);
    }

    virtual bool Delete(T* object) {
        RemoveFromClassLists(object);
        return objects.DeleteObject(object);
    }

    // Forgets every object without deleting it.
    virtual void UnlinkAll() {
        for (int32_t i = class_count - 1; i >= 0; --i) class_lists[i].Clear();
        objects.UnlinkAll();
    }

    ObjectList<T>& GetObjects() { return objects; }
    const ObjectList<T>& GetObjects() const { return objects; }
    // The class list at index; null outside the class lists.
    List<T*>* GetClassList(int32_t index) const {
        return index >= 0 && index < class_count ? &class_lists[index] : nullptr;
    }
    int32_t GetClassCount() const { return class_count; }
    bool IsMultiClass() const { return multi_class; }

private:
    void RemoveFromClassLists(T* object) {
        if (multi_class) {
            for (int32_t i = class_count - 1; i >= 0; --i) class_lists[i].DeleteValue(object);
        } else if (List<T*>* list = GetClassList(GetClassIndex(object))) {
            list->DeleteValue(object);
        }
    }

    bool multi_class;
    int32_t class_count;
    ObjectList<T> objects;
    std::unique_ptr<List<T*>[]> class_lists;
};

}  // namespace qel
