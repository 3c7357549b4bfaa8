#pragma once
// MethodBinding: the engine's one callback form, a function together with the object it is called
// for, called as function(object, arguments...). A binding is unset while its function is null;
// optional bindings are tested before each call, property accessors are bound in their owner's
// constructor and called without a test.
#include <utility>

namespace qel {

template <class Signature>
class MethodBinding;

template <class R, class... Args>
class MethodBinding<R(Args...)> {
public:
    using Function = R (*)(void* object, Args... args);

    MethodBinding() = default;
    MethodBinding(Function function, void* object) : function_(function), object_(object) {}

    // A binding that calls object->*Method(args...).
    template <auto Method, class C>
    static MethodBinding Bind(C* object) {
        return MethodBinding(
            [](void* self, Args... args) -> R {
                return (static_cast<C*>(self)->*Method)(std::forward<Args>(args)...);
            },
            const_cast<void*>(static_cast<const void*>(object)));
    }

    void Set(Function function, void* object) {
        function_ = function;
        object_ = object;
    }
    void Reset() { Set(nullptr, nullptr); }

    bool IsSet() const { return function_ != nullptr; }
    explicit operator bool() const { return IsSet(); }

    R operator()(Args... args) const { return function_(object_, std::forward<Args>(args)...); }

    Function GetFunction() const { return function_; }
    void* GetObject() const { return object_; }

private:
    Function function_ = nullptr;
    void* object_ = nullptr;
};

}  // namespace qel
