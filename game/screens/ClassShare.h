#pragma once
// One set of data shared by every instance of a class: each instance holds a ClassShare, the
// first one made creates the data and the last one gone deletes it; an instance made after that
// creates it again. Data is default-constructed (it loads what it holds). Main thread only.
#include <cstdint>
#include <memory>

namespace avg {

template <class Data>
class ClassShare {
public:
    ClassShare() {
        if (count_++ == 0) data_ = std::make_unique<Data>();
    }
    ~ClassShare() {
        if (--count_ == 0) data_.reset();
    }
    ClassShare(const ClassShare&) = delete;
    ClassShare& operator=(const ClassShare&) = delete;

    Data* operator->() const { return data_.get(); }
    Data& operator*() const { return *data_; }

    // Null while no instance lives.
    static Data* Get() { return data_.get(); }
    static int32_t GetCount() { return count_; }

private:
    static inline int32_t count_ = 0;
    static inline std::unique_ptr<Data> data_;
};

}  // namespace avg
