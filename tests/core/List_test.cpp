#include "engine/core/List.h"

#include "engine/core/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qel {
namespace {

std::vector<int> Items(const List<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(*list.GetItem(i));
    return out;
}

void Fill(List<int>& list, std::initializer_list<int> values) {
    for (int v : values) list.Add(v);
}

struct MoveCase {
    int source, target;
    std::vector<int> expected;
};

TEST(List, MoveClampsTheTargetAndRefusesABadSource) {
    const MoveCase cases[] = {
        {0, 3, {1, 2, 3, 0, 4}},   // forward
        {2, 99, {0, 1, 3, 4, 2}},  // target clamped to the last place
        {4, 1, {0, 4, 1, 2, 3}},   // backward
        {3, -7, {3, 0, 1, 2, 4}},  // target clamped to 0
        {5, 0, {0, 1, 2, 3, 4}},   // source outside: nothing
        {-1, 0, {0, 1, 2, 3, 4}},
        {2, 2, {0, 1, 2, 3, 4}},
    };
    for (const MoveCase& c : cases) {
        List<int> list;
        Fill(list, {0, 1, 2, 3, 4});
        list.Move(c.source, c.target);
        EXPECT_EQ(Items(list), c.expected) << c.source << " to " << c.target;
    }
}

TEST(List, InsertClampsAndAppends) {
    List<int> list;
    list.Insert(5, 10);  // into an empty list: appends
    list.Insert(-4, 20);
    list.Insert(list.GetCount(), 30);
    list.Insert(1, 40);
    EXPECT_EQ(Items(list), (std::vector<int>{20, 40, 10, 30}));
}

TEST(List, FindGivesTheHighestEqualItem) {
    List<int> list;
    Fill(list, {7, 3, 7, 5});
    EXPECT_EQ(list.Find(7), 2);
    EXPECT_EQ(list.Find(9), -1);
    EXPECT_TRUE(list.DeleteValue(7));
    EXPECT_EQ(Items(list), (std::vector<int>{7, 3, 5}));
    EXPECT_FALSE(list.DeleteValue(9));
}

TEST(List, DeleteRefusesBadIndexesAndFreesTheArrayWithTheLastItem) {
    List<int> list;
    EXPECT_FALSE(list.Delete(0));
    list.Add(1);
    EXPECT_FALSE(list.Delete(1));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
    EXPECT_EQ(list.Add(5), 0);
    ASSERT_NE(list.GetData(), nullptr);
    EXPECT_EQ(*list.GetItem(0), 5);
}

TEST(List, SetCountZeroesNewItemsAndClearsAtZero) {
    List<int> list;
    list.Add(9);
    list.SetCount(3);
    EXPECT_EQ(Items(list), (std::vector<int>{9, 0, 0}));
    list.SetCount(1);
    EXPECT_EQ(Items(list), (std::vector<int>{9}));
    list.SetCount(-2);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
}

TEST(List, ExchangeAndSort) {
    List<int> list;
    Fill(list, {5, 1, 4, 1, 3, 9, 2, 6});
    list.Exchange(0, 7);
    EXPECT_EQ(*list.GetItem(0), 6);
    EXPECT_EQ(*list.GetItem(7), 5);
    int calls = 0;
    list.Sort(List<int>::CompareBinding(
        [](void* object, const int* a, const int* b) {
            ++*static_cast<int*>(object);
            return *a - *b;
        },
        &calls));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 1, 2, 3, 4, 5, 6, 9}));
    EXPECT_GT(calls, 0);
}

// Rectangles bind their Right and Bottom to themselves: every rectangle in the list reads and
// writes its own edges, whatever the list did to it, and nothing is left behind when it goes.
TEST(List, RectanglesStayRectanglesOfTheirOwn) {
    List<RectScope> list;
    {
        RectScope source(0, 0, 1, 1);
        for (int i = 0; i < 5; ++i) list.Add(source.Set(float(10 * i), 0, 1, 2));
    }  // the rectangle the items were copied from is gone
    list.Insert(1, RectScope(100, 0, 5, 5));   // 0 100 10 20 30 40
    list.Move(0, 4);                           // 100 10 20 30 0 40
    list.Exchange(0, 5);                       // 40 10 20 30 0 100
    EXPECT_TRUE(list.Delete(2));               // 40 10 30 0 100
    list.Sort(List<RectScope>::CompareBinding(
        [](void*, const RectScope* a, const RectScope* b) { return int32_t(a->Left - b->Left); }, nullptr));
    std::vector<float> lefts;
    for (int i = 0; i < list.GetCount(); ++i) {
        RectScope& rect = *list.GetItem(i);
        lefts.push_back(rect.Left);
        EXPECT_EQ(float(rect.Right), rect.Left + rect.Width) << i;
        rect.Bottom = 50;  // moves this rectangle only
        EXPECT_EQ(rect.Top, 50 - rect.Height) << i;
    }
    EXPECT_EQ(lefts, (std::vector<float>{0, 10, 30, 40, 100}));
    EXPECT_EQ(list.Find(RectScope(30, 48, 1, 2)), 2);
    EXPECT_EQ(list.Find(RectScope(30, 0, 1, 2)), -1);
    list.SetCount(7);
    EXPECT_EQ(*list.GetItem(6), RectScope());
    EXPECT_EQ(float(list.GetItem(6)->Right), 0.0f);
    list.SetCount(2);
    EXPECT_EQ(list.GetItem(1)->Left, 10);
}

// The times the array of a list was reallocated while op ran n times (each time its slots changed).
template <class L, class Op>
int Reallocations(L& list, int n, Op op) {
    int times = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t before = list.GetCapacity();
        op(list, i);
        times += list.GetCapacity() != before;
    }
    return times;
}

// n additions, however they come, reallocate the array about log2(n) times, and the list holds
// what they added; the spare slots never show in the count.
TEST(List, AdditionsGrowTheArrayGeometrically) {
    constexpr int kN = 5000;  // log2: 12.3
    struct Case {
        const char* what;
        void (*op)(List<int>&, int);
        int first, last;  // the items at 0 and n-1 afterwards
    };
    const Case cases[] = {
        {"Add", [](List<int>& l, int i) { l.Add(i); }, 0, kN - 1},
        {"Push", [](List<int>& l, int i) { l.Push(i); }, 0, kN - 1},
        {"Insert at the front", [](List<int>& l, int i) { l.Insert(0, i); }, kN - 1, 0},
        {"Insert in the middle", [](List<int>& l, int i) { l.Insert(l.GetCount() / 2, i); }, 1, 0},
        {"SetCount one more", [](List<int>& l, int i) { l.SetCount(i + 1); *l.GetItem(i) = i; }, 0, kN - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List<int> list;
        EXPECT_LE(Reallocations(list, kN, c.op), 15);
        ASSERT_EQ(list.GetCount(), kN);
        EXPECT_EQ(int(list.Count), kN);
        EXPECT_GE(list.GetCapacity(), kN);
        EXPECT_EQ(*list.GetItem(0), c.first);
        EXPECT_EQ(*list.GetItem(kN - 1), c.last);
    }
    // Items copied in place grow the same way and stay values of their own.
    List<RectScope> rectangles;
    EXPECT_LE(Reallocations(rectangles, kN, [](List<RectScope>& l, int i) { l.Add(RectScope(float(i), 0, 1, 1)); }),
              15);
    EXPECT_EQ(float(rectangles.GetItem(kN - 1)->Right), float(kN));
}

// Deleting keeps the slots until the last item goes; a smaller count or a clear gives them back.
TEST(List, TheArrayShrinksOnlyWhenAskedOrEmptied) {
    List<int> list;
    for (int i = 0; i < 100; ++i) list.Add(i);
    const int32_t slots = list.GetCapacity();
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.GetCapacity(), slots);
    EXPECT_EQ(list.GetCount(), 99);
    EXPECT_EQ(*list.GetItem(0), 1);
    list.SetCount(10);
    EXPECT_EQ(list.GetCapacity(), 10);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(list.Delete(9));
    list.SetCount(11);  // new items are zero, also in a slot an item left
    EXPECT_EQ(*list.GetItem(9), 0);
    EXPECT_EQ(*list.GetItem(10), 0);
    while (list.GetCount() > 0) list.Delete(list.GetCount() - 1);
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
    list.Add(1);
    list.Clear();
    EXPECT_EQ(list.GetCapacity(), 0);
}

// The one sort, over raw items: descending ints, a large random run and the cases it leaves alone.
TEST(HeapSort, SortsAscendingAndLeavesDegenerateInputAlone) {
    HeapSortCompare by_value([](void*, const void* a, const void* b, int32_t) -> int32_t {
        int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }, nullptr);
    std::vector<int> values;
    unsigned seed = 12345;
    for (int i = 0; i < 1000; ++i) values.push_back(static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 100);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    HeapSort(values.data(), static_cast<int32_t>(values.size()), sizeof(int), by_value);
    EXPECT_EQ(values, expected);

    int pair[2] = {2, 1};
    HeapSort(pair, 1, sizeof(int), by_value);
    HeapSort(pair, 2, 0, by_value);
    HeapSort(nullptr, 2, sizeof(int), by_value);
    EXPECT_EQ(pair[0], 2);
    HeapSort(pair, 2, sizeof(int), by_value);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 2);
}

}  // namespace
}  // namespace qel
