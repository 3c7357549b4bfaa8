/*
 * Tests Stack, which holds copies of items up to a maximum count, with 0 meaning no limit. It also
 * tests StackObject, which owns the pointers pushed into it. Items lists a stack from bottom to
 * top through GetItem. Counted counts its destructions, so the tests can see which objects a
 * StackObject deletes.
 */
#include "engine/core/Stack.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LogRecorder.h"

namespace qel {
namespace {

std::vector<int> Items(const Stack<int>& stack) {
    std::vector<int> out;
    for (int i = 0; i < stack.GetCount(); ++i) out.push_back(*stack.GetItem(i));
    return out;
}

TEST(Stack, FixedStacksRefuseTheirFourthPushAndGrowingOnesFreeWhenEmpty) {
    // A maximum of 3 makes the fourth push fail, and a pop frees room again.
    Stack<int> fixed(3);
    EXPECT_TRUE(fixed.Push(1));
    EXPECT_TRUE(fixed.Push(2));
    EXPECT_TRUE(fixed.Push(3));
    EXPECT_FALSE(fixed.Push(4));
    int top = 0;
    EXPECT_TRUE(fixed.Pop(top));
    EXPECT_EQ(top, 3);
    EXPECT_TRUE(fixed.Push(5));
    EXPECT_EQ(Items(fixed), (std::vector<int>{1, 2, 5}));

    // With no count the stack grows. Popping past empty fails, and the stack accepts pushes
    // afterwards.
    Stack<int> growing;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(growing.Push(i));
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(growing.Pop(top));
        EXPECT_EQ(top, i);
    }
    EXPECT_FALSE(growing.Pop(top));
    EXPECT_TRUE(growing.Push(9));
    EXPECT_EQ(Items(growing), std::vector<int>{9});
}

TEST(Stack, SetMaxCountKeepsTheBottomItems) {
    Stack<int> stack;
    for (int i = 0; i < 5; ++i) stack.Push(i);
    // Shrinking drops items from the top, so 0 and 1 remain and the stack is full.
    stack.SetMaxCount(2);
    EXPECT_EQ(stack.GetMaxCount(), 2);
    EXPECT_EQ(Items(stack), (std::vector<int>{0, 1}));
    EXPECT_FALSE(stack.Push(2));
    // Zero is ignored here, so the limit stays at 2.
    stack.SetMaxCount(0);
    EXPECT_EQ(stack.GetMaxCount(), 2);
}

TEST(Stack, CopyFrom) {
    Stack<int> growing;
    for (int i = 0; i < 3; ++i) growing.Push(i * 10);
    Stack<int> copy(2);
    // CopyFrom takes the source's maximum as well as its items. The copy becomes unlimited, so a
    // fourth push works.
    copy.CopyFrom(growing);
    EXPECT_EQ(copy.GetMaxCount(), 0);
    EXPECT_EQ(Items(copy), (std::vector<int>{0, 10, 20}));
    EXPECT_TRUE(copy.Push(30));

    Stack<int> fixed(4);
    fixed.Push(7);
    copy.CopyFrom(fixed);
    EXPECT_EQ(copy.GetMaxCount(), 4);
    EXPECT_EQ(Items(copy), std::vector<int>{7});

    // A copy of an empty stack is empty.
    Stack<int> empty;
    copy.CopyFrom(empty);
    EXPECT_EQ(copy.GetCount(), 0);
}

TEST(Stack, GetItemOutsideLogsAndGivesNull) {
    test::LogRecorder log;
    Stack<int> stack;
    stack.Push(1);
    // Index 1 is one past the single item. Both calls log the index and the count.
    EXPECT_EQ(stack.GetItem(1), nullptr);
    EXPECT_EQ(stack.GetItem(-1), nullptr);
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"从堆栈中按索引<1>取数据，超出正常范围<1>",
                                                         u"从堆栈中按索引<-1>取数据，超出正常范围<1>"}));
}

struct Counted {
    explicit Counted(int* deaths_in) : deaths(deaths_in) {}
    ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(StackObject, DeletesItsObjectsWhenClearedOrDestroyed) {
    int deaths = 0;
    {
        StackObject<Counted> stack;
        // Clear deletes the two objects, and the null entry adds no death.
        stack.Push(new Counted(&deaths));
        stack.Push(nullptr);
        stack.Push(new Counted(&deaths));
        stack.Clear();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(stack.GetCount(), 0);
        stack.Push(new Counted(&deaths));
        Counted* popped = nullptr;
        stack.Push(new Counted(&deaths));
        ASSERT_TRUE(stack.Pop(popped));
        delete popped;  // a popped object is the caller's
        EXPECT_EQ(deaths, 3);
    }
    // The object still on the stack is deleted with the stack.
    EXPECT_EQ(deaths, 4);
}

}  // namespace
}  // namespace qel
