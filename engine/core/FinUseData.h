#pragma once
// FinUseData<K,V>: a bounded cache kept in order of use. A lookup walks from the most recently
// used entry; a miss makes the value with Create and puts it in front; when the cache is full the
// least recently used entries leave it through Release.
//
// Holding: whoever keeps using a value after the lookup (a picture on screen) takes a FudHold on
// its entry. A held entry never leaves the cache while it is alive: eviction passes over it, and a
// cache whose entries are all held grows past its maximum; the surplus leaves at later insertions
// once it is no longer held. Removing a held entry takes it out of lookups at once and releases
// it when its last hold ends. A hold outliving the cache becomes empty and gives V().
//
// A derived class that overrides Release must call ReleaseAll in its own destructor, so that the
// entries leave while its Release is in force. Main thread only; nothing here locks.
#include <cassert>
#include <memory>
#include <utility>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Object.h"
#include "engine/core/Property.h"

namespace qel {

template <class K, class V>
class FinUseData;

template <class K, class V>
struct FudItem {
    K key;
    V value;
    FudItem* previous = nullptr;  // toward the most recently used end
    FudItem* next = nullptr;      // toward the least recently used end
    int holds = 0;                // live FudHolds on this entry
    bool removed = false;         // out of lookups, released when the last hold ends
};

// The link from holds to their cache; the cache cuts it when it goes.
template <class K, class V>
struct FudLink {
    FinUseData<K, V>* cache;
};

// One hold on one cache entry. Copies are further holds on the same entry.
template <class K, class V>
class FudHold {
public:
    FudHold() = default;
    FudHold(const FudHold& other) : link_(other.link_), item_(other.item_) {
        if (IsLive()) ++item_->holds;
    }
    FudHold(FudHold&& other) noexcept
        : link_(std::move(other.link_)), item_(std::exchange(other.item_, nullptr)) {}
    FudHold& operator=(FudHold other) noexcept {
        std::swap(link_, other.link_);
        std::swap(item_, other.item_);
        return *this;
    }
    ~FudHold() { Reset(); }

    // Ends this hold; the hold is empty afterwards.
    void Reset() {
        if (IsLive()) link_->cache->Unhold(item_);
        link_.reset();
        item_ = nullptr;
    }
    // The held value; V() when the hold is empty or its cache is gone.
    V Get() const { return IsLive() ? item_->value : V(); }
    bool IsEmpty() const { return !IsLive(); }
    explicit operator bool() const { return IsLive(); }

private:
    friend class FinUseData<K, V>;
    FudHold(std::shared_ptr<FudLink<K, V>> link, FudItem<K, V>* item)
        : link_(std::move(link)), item_(item) {
        ++item_->holds;
    }
    bool IsLive() const { return item_ != nullptr && link_ != nullptr && link_->cache != nullptr; }

    std::shared_ptr<FudLink<K, V>> link_;
    FudItem<K, V>* item_ = nullptr;
};

template <class K, class V>
class FinUseData : public Object {
public:
    using Item = FudItem<K, V>;
    using Hold = FudHold<K, V>;

    // A maximum below 1 is logged and becomes 3.
    explicit FinUseData(int max_count) : link_(std::make_shared<FudLink<K, V>>(FudLink<K, V>{this})) {
        if (max_count <= 0) {
            LogInfo(u"FinUseData缓冲区大小被设置<=0");
            max_count = 3;
        }
        max_count_ = max_count;
        Count.template Bind<&FinUseData::GetCount>(this);
        MaxCount.template Bind<&FinUseData::GetMaxCount, &FinUseData::SetMaxCount>(this);
    }
    ~FinUseData() override { ReleaseAll(); }

    int GetCount() const { return count_; }
    int GetMaxCount() const { return max_count_; }

    // A maximum below 1 is logged and refused. Lowering it drops nothing at once: the next
    // insertion drops the surplus.
    virtual void SetMaxCount(int max_count) {
        if (max_count <= 0) {
            LogInfo(u"FinUseData缓冲区大小被设置<=0，此次设置无效！");
            return;
        }
        max_count_ = max_count;
    }

    // Makes the value of a missing key; false: there is none, and nothing is cached.
    virtual bool Create(const K& key, V& out) {
        (void)key;
        (void)out;
        return true;
    }
    // Frees a value that leaves the cache.
    virtual void Release(const K& key, V& value) {
        (void)key;
        (void)value;
    }

    // Puts a new entry in front, first evicting unheld entries while the cache is full. Does not
    // look for an entry of the same key.
    virtual Item* Add(const K& key, const V& value) {
        while (count_ >= max_count_ && Evict()) {
        }
        Item* item = new Item{key, value};
        item->next = head_;
        if (head_ != nullptr) head_->previous = item;
        head_ = item;
        if (tail_ == nullptr) tail_ = item;
        ++count_;
        return item;
    }

    // The value cached for key; touch makes the entry the most recently used.
    virtual bool Find(const K& key, V& out, bool touch) {
        Item* item = FindItem(key);
        if (item == nullptr) return false;
        out = item->value;
        if (touch) MoveToFront(item);
        return true;
    }

    // Find, and on a miss Create and Add. The value is made before anything is evicted, and a
    // failed Create costs no entry; out is left alone on failure.
    virtual bool Get(const K& key, V& out, bool touch) {
        if (Find(key, out, touch)) return true;
        V made = out;
        if (!Create(key, made)) return false;
        Add(key, made);
        out = made;
        return true;
    }

    // Get, holding the entry: an empty hold when there is no value.
    Hold GetHeld(const K& key, bool touch) {
        V value{};
        if (!Get(key, value, touch)) return Hold();
        Item* item = FindItem(key);
        return item != nullptr ? Hold(link_, item) : Hold();
    }
    // A hold on the entry whose value this is; empty when no entry has it.
    Hold HoldValue(const V& value) {
        Item* item = FindValue(value);
        return item != nullptr ? Hold(link_, item) : Hold();
    }
    // The number of holds on the entry whose value this is; 0 when none has it.
    int GetHoldCount(const V& value) const {
        const Item* item = FindValue(value);
        return item != nullptr ? item->holds : 0;
    }

    // Takes the entry whose value this is out of the cache, releasing it now or, when it is held,
    // as its last hold ends. False when no entry has the value.
    bool Remove(const V& value) {
        Item* item = FindValue(value);
        if (item == nullptr) return false;
        if (item->holds > 0)
            item->removed = true;
        else
            Drop(item);
        return true;
    }

    // Drops the least recently used entry that nobody holds; false when there is none.
    bool Evict() {
        for (Item* item = tail_; item != nullptr; item = item->previous) {
            if (item->holds == 0) {
                Drop(item);
                return true;
            }
        }
        return false;
    }

    // Releases every entry that nobody holds; held entries stay.
    void Clear() {
        if (count_ <= 0) return;
        int expected = count_;
        int walked = 0;
        for (Item* item = head_; item != nullptr;) {
            Item* next = item->next;
            ++walked;
            if (item->holds == 0) Drop(item);
            item = next;
        }
        if (walked != expected) LogInfo(u"FinUseData Count=%d,Clear=%d", expected, walked);
    }

    void MoveToFront(Item* item) {
        if (item == head_) return;
        Unlink(item);
        item->next = head_;
        item->previous = nullptr;
        if (head_ != nullptr) head_->previous = item;
        head_ = item;
        if (tail_ == nullptr) tail_ = item;
        ++count_;
    }

    // The entries from the most to the least recently used, for inspection.
    const Item* GetHead() const { return head_; }

    Property<const int> Count;
    Property<int> MaxCount;

protected:
    // The least recently used entry (null when empty), for caches that reuse it in place.
    Item* GetLeastRecent() const { return tail_; }

    // Releases every entry, held or not, and cuts the link of the holds. For destructors.
    void ReleaseAll() {
        link_->cache = nullptr;
        int walked = 0;
        int expected = count_;
        for (Item* item = head_; item != nullptr;) {
            Item* next = item->next;
            Release(item->key, item->value);
            delete item;
            ++walked;
            item = next;
        }
        if (walked != expected) LogInfo(u"FinUseData Count=%d,Clear=%d", expected, walked);
        head_ = tail_ = nullptr;
        count_ = 0;
    }

private:
    friend class FudHold<K, V>;

    Item* FindItem(const K& key) const {
        for (Item* item = head_; item != nullptr; item = item->next)
            if (!item->removed && item->key == key) return item;
        return nullptr;
    }
    Item* FindValue(const V& value) const {
        for (Item* item = head_; item != nullptr; item = item->next)
            if (!item->removed && item->value == value) return item;
        return nullptr;
    }

    void Unlink(Item* item) {
        if (item->previous != nullptr) item->previous->next = item->next;
        else head_ = item->next;
        if (item->next != nullptr) item->next->previous = item->previous;
        else tail_ = item->previous;
        item->previous = item->next = nullptr;
        --count_;
    }
    void Drop(Item* item) {
        assert(item->holds == 0);
        Unlink(item);
        Release(item->key, item->value);
        delete item;
    }
    void Unhold(Item* item) {
        assert(item->holds > 0);
        if (--item->holds == 0 && item->removed) Drop(item);
    }

    Item* head_ = nullptr;
    Item* tail_ = nullptr;
    int count_ = 0;
    int max_count_ = 3;
    std::shared_ptr<FudLink<K, V>> link_;
};

}  // namespace qel
