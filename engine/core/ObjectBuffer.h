#pragma once
// Caches of objects by name, over FinUseData: ObjectBuffer<T> loads a missing object from the file
// of that name, ObjectBufferFromKAR<T> from an entry of a resource archive. The cache owns its
// objects and deletes each one when it leaves; a pointer from Get stays valid until its entry
// leaves, so a caller that keeps drawing an object holds it (GetHeld, HoldValue).
//
// Objects are made with internal format 0 and mipmaps on, as the picture types expect. A type with
// a default constructor and a Load (name, 0, true) -> bool (or Load (archive, name, 0, true)) is
// loaded through it, and a failed load is a miss: it is logged, deleted and not cached, so the
// next request tries again. Other types are constructed from (name, 0, true) or
// (archive, name, 0, true). Main thread only.
#include <concepts>

#include "engine/core/FinUseData.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"

namespace qel {

namespace object_buffer_detail {

template <class T>
concept LoadsFromFile = std::default_initializable<T> && requires(T& object, const char16_t* name) {
    { object.Load(name, 0, true) } -> std::convertible_to<bool>;
};

template <class T>
concept LoadsFromArchive = std::default_initializable<T> && requires(T& object, KAR* archive,
                                                                     const char16_t* name) {
    { object.Load(archive, name, 0, true) } -> std::convertible_to<bool>;
};

// A present entry or file that did not load.
inline void LogLoadFailure(const String& name) {
    LogInfo(u"要取得的资源读取失败:%s", name);
}

}  // namespace object_buffer_detail

template <class T>
class ObjectBuffer : public FinUseData<String, T*> {
public:
    explicit ObjectBuffer(int max_count) : FinUseData<String, T*>(max_count) {}
    ~ObjectBuffer() override { this->ReleaseAll(); }

    bool Create(const String& name, T*& out) override {
        if (name.IsEmpty()) {
            LogInfo(u"要取得的资源没有找到:%s", name);
            return false;
        }
        if constexpr (object_buffer_detail::LoadsFromFile<T>) {
            T* object = new T();
            if (!object->Load(name.GetText(), 0, true)) {
                object_buffer_detail::LogLoadFailure(name);
                delete object;
                return false;
            }
            out = object;
        } else {
            out = new T(name.GetText(), 0, true);
        }
        return true;
    }

    void Release(const String& name, T*& value) override {
        (void)name;
        delete value;
        value = nullptr;
    }
};

// The archive belongs to the caller unless owns_archive is set; an owned archive is deleted with
// the cache, after the cached objects.
template <class T>
class ObjectBufferFromKAR : public ObjectBuffer<T> {
public:
    ObjectBufferFromKAR(KAR* archive, int max_count) : ObjectBuffer<T>(max_count), archive_(archive) {
        Archive.template Bind<&ObjectBufferFromKAR::GetArchive>(this);
    }
    ~ObjectBufferFromKAR() override {
        this->ReleaseAll();
        if (owns_archive && archive_ != nullptr) delete archive_;
    }

    // False without an archive; a name the archive lacks is logged and is a miss.
    bool Create(const String& name, T*& out) override {
        if (archive_ == nullptr) return false;
        if (name.IsEmpty() || !archive_->FileExists(name.GetText())) {
            LogInfo(u"要取得的资源没有找到:%s", name);
            return false;
        }
        if constexpr (object_buffer_detail::LoadsFromArchive<T>) {
            T* object = new T();
            if (!object->Load(archive_, name.GetText(), 0, true)) {
                object_buffer_detail::LogLoadFailure(name);
                delete object;
                return false;
            }
            out = object;
        } else {
            out = new T(archive_, name.GetText(), 0, true);
        }
        return true;
    }

    KAR* GetArchive() const { return archive_; }

    bool owns_archive = false;
    Property<KAR* const> Archive;

private:
    KAR* archive_;
};

}  // namespace qel
