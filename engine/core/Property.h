#pragma once
// Properties: members that read through a getter and write through a setter of their owner.
//
// An owner binds each of its properties in its own constructor, with itself as the bound object,
// so a property cannot be copied: a class that holds properties is not copyable unless it writes
// a copy constructor that binds its own properties again. Assigning one property to another
// assigns the value. Reading an unbound property is a programmer's mistake.
#include <cassert>
#include <type_traits>

#include "engine/core/MethodBinding.h"
#include "engine/core/String.h"

namespace qel {

template <class T>
class Property {
public:
    using PropertyValue = std::remove_const_t<T>;
    using Getter = MethodBinding<PropertyValue()>;
    using Setter = MethodBinding<void(PropertyValue)>;

    Property() = default;
    virtual ~Property() = default;
    Property(const Property&) = delete;

    Property& operator=(const Property& other)
        requires(!std::is_const_v<T>)
    {
        Set(other.Get());
        return *this;
    }
    Property& operator=(const Property& other)
        requires std::is_const_v<T>
    = delete;
    Property& operator=(PropertyValue value)
        requires(!std::is_const_v<T>)
    {
        Set(value);
        return *this;
    }

    void Bind(Getter getter, Setter setter = Setter()) {
        getter_ = getter;
        setter_ = setter;
    }
    // Binds the getter (and the setter) to member functions of the owner.
    template <auto Get, class C>
    void Bind(C* owner) {
        getter_ = Getter::template Bind<Get>(owner);
    }
    template <auto Get, auto Set, class C>
    void Bind(C* owner) {
        getter_ = Getter::template Bind<Get>(owner);
        setter_ = Setter::template Bind<Set>(owner);
    }

    PropertyValue Get() const {
        assert(getter_.IsSet());
        return getter_();
    }
    operator PropertyValue() const { return Get(); }
    PropertyValue operator->() const
        requires std::is_pointer_v<PropertyValue>
    {
        return Get();
    }

    void Set(PropertyValue value) {
        assert(setter_.IsSet());
        setter_(value);
    }

    bool IsReadOnly() const { return !setter_.IsSet(); }

private:
    Getter getter_;
    Setter setter_;
};

// A property whose value is an object pointer.
template <class T>
class PropertyObject : public Property<T*> {
public:
    using Property<T*>::operator=;
};

// A read-only view of one variable: reading gives the variable's current value.
template <class T>
class OnlyReadProperty {
public:
    using PropertyValue = T;

    explicit OnlyReadProperty(const T* target = nullptr) : target_(target) {}
    virtual ~OnlyReadProperty() = default;
    OnlyReadProperty(const OnlyReadProperty&) = delete;
    OnlyReadProperty& operator=(const OnlyReadProperty&) = delete;

    void Bind(const T* target) { target_ = target; }
    T Get() const {
        assert(target_ != nullptr);
        return *target_;
    }
    operator T() const { return Get(); }

private:
    const T* target_;
};

class PropertyString;

// The getter bound to every PropertyString's Length: the target's length, 0 while unbound.
int GetPropertyStringLength(const PropertyString* property);

// A property over a String member of its owner: assigning stores into the target (when bound) and
// then calls the changed binding (when set).
class PropertyString {
public:
    PropertyString();
    PropertyString(const PropertyString&) = delete;

    // Shows and sets target, which lies in the owner and outlives this property.
    void Bind(String* target) { target_ = target; }

    PropertyString& operator=(const char16_t* text);
    PropertyString& operator=(const String& text);
    PropertyString& operator=(const PropertyString& other) { return *this = other.Get(); }

    // The target's text; an empty string while unbound.
    String Get() const { return target_ != nullptr ? *target_ : String(); }
    operator String() const { return Get(); }
    const char16_t* GetText() const { return target_ != nullptr ? target_->GetText() : nullptr; }

    MethodBinding<void()> changed;
    Property<const int> Length;

private:
    friend int GetPropertyStringLength(const PropertyString* property);

    String* target_ = nullptr;
};

}  // namespace qel
