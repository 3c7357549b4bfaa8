/*
 * Tests the engine core's property bindings, method bindings, string property and base object
 * types. The Counter fixture binds a read-write property and a read-only property to its own
 * getter and setter. Every write in a test therefore goes through the owner and is counted. Later
 * tests drive Object's owner hooks with capture-free lambdas that log into a vector passed as the
 * binding's context pointer. The last test checks that a bare DataObject refuses both save and
 * load.
 */
#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/DataObject.h"
#include "engine/core/MemStream.h"
#include "engine/core/Property.h"
#include "support/TextPrinters.h"

namespace {

// Owns two properties whose bindings keep this object's address, which is why the class must not
// be copyable.
class Counter {
public:
    // Value gets both a getter and a setter, while Count gets only a getter, which is what makes
    // it read-only.
    Counter() { Value.Bind<&Counter::GetValue, &Counter::SetValue>(this); Count.Bind<&Counter::GetCount>(this); }

    int GetValue() const { return value_; }
    // Counts every write, so a test can tell a value copied through the setter from a copied
    // binding.
    void SetValue(int value) {
        value_ = value;
        ++writes_;
    }
    int GetCount() const { return writes_; }

    qel::Property<int> Value;
    qel::Property<const int> Count;

private:
    int value_ = 0;
    int writes_ = 0;
};

}  // namespace

TEST(Property, ReadsAndWritesThroughTheOwner) {
    Counter a, b;
    a.Value = 5;
    EXPECT_EQ(a.Value, 5);
    b.Value = a.Value;  // assigns the value, not the binding
    b.Value = 7;
    EXPECT_EQ(a.Value, 5);
    EXPECT_EQ(b.Value, 7);
    // Two writes reached b's setter: the copy from a and the 7.
    EXPECT_EQ(b.Count, 2);
    EXPECT_FALSE(a.Value.IsReadOnly());
    EXPECT_TRUE(a.Count.IsReadOnly());
    static_assert(!std::is_copy_constructible_v<Counter>, "properties must not be copied by accident");
    static_assert(!std::is_copy_constructible_v<qel::Object>);
    static_assert(!std::is_copy_assignable_v<qel::Object>);

    int variable = 3;
    qel::OnlyReadProperty<int> view(&variable);
    variable = 4;
    // The view reads through the pointer on each access, so it sees the later 4.
    EXPECT_EQ(view, 4);
}

TEST(Property, MethodBindingIsUnsetWithoutAFunction) {
    qel::MethodBinding<int(int)> binding;
    EXPECT_FALSE(binding);
    Counter c;
    auto set = qel::MethodBinding<void(int)>::Bind<&Counter::SetValue>(&c);
    ASSERT_TRUE(set);
    set(9);
    EXPECT_EQ(c.Value, 9);
    EXPECT_EQ(set.GetObject(), &c);
}

TEST(PropertyString, StoresIntoItsTargetAndReports) {
    qel::PropertyString unbound;
    EXPECT_EQ(unbound.Length, 0);
    unbound = u"ignored";
    EXPECT_EQ(unbound.Get().Length, 0);

    qel::String caption;
    int changes = 0;
    qel::PropertyString property;
    property.Bind(&caption);
    // A capture-free lambda converts to the plain function that receives the context pointer, here
    // the address of changes.
    property.changed = qel::MethodBinding<void()>([](void* count) { ++*static_cast<int*>(count); }, &changes);
    property = u"确定";
    EXPECT_EQ(caption, u"确定");
    // Length counts UTF-16 units, so the two characters give 2.
    EXPECT_EQ(property.Length, 2);
    EXPECT_EQ(changes, 1);
}

TEST(Object, Defaults) {
    qel::Object object;
    EXPECT_EQ(object.Owner, nullptr);
    EXPECT_EQ(object.ClassFlags, 0u);
    EXPECT_TRUE(object.Enabled);
    EXPECT_TRUE(object.name.IsEmpty());
    EXPECT_FALSE(object.IsDeleteRequested());
    object.DeleteLater();  // without an owner: only marked
    EXPECT_TRUE(object.IsDeleteRequested());
    object.Enabled = false;
    EXPECT_FALSE(object.IsEnabled());
}

TEST(Object, SetOwnerCallsLeaveThenJoinEvenForTheSameOwner) {
    std::vector<std::string> calls;
    qel::Object object;
    auto* owner = reinterpret_cast<qel::ObjectControl*>(&calls);  // never dereferenced
    object.join_binding = qel::MethodBinding<void(qel::ObjectControl*, qel::Object*)>(
        [](void* log, qel::ObjectControl*, qel::Object*) { static_cast<std::vector<std::string>*>(log)->push_back("join"); },
        &calls);
    object.leave_binding = qel::MethodBinding<void(qel::ObjectControl*, qel::Object*)>(
        [](void* log, qel::ObjectControl*, qel::Object*) { static_cast<std::vector<std::string>*>(log)->push_back("leave"); },
        &calls);
    // From no owner, the first call only joins. The second, to the same owner, leaves and then
    // joins again. Setting null only leaves, which gives four entries.
    object.SetOwner(owner);
    object.SetOwner(owner);
    object.SetOwner(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"join", "leave", "join", "leave"}));
}

// The base form writes no byte and reads none, and says so.
TEST(DataObject, BaseSavesAndLoadsNothing) {
    qel::DataObject data;
    qel::MemStream stream;
    EXPECT_FALSE(data.SaveToStream(&stream));
    EXPECT_EQ(stream.GetSize(), 0);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    stream.Write(bytes, 4);
    stream.SetPosition(0);
    EXPECT_FALSE(data.LoadFromStream(&stream));
    EXPECT_EQ(stream.GetPosition(), 0);
}
