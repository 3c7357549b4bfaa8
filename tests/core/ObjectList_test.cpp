/*
 * Tests ObjectList, a list of pointers that owns the objects it points to, and ClasList, which
 * also sorts each object into class lists. Tracked numbers each object as it is made and adds its
 * id to deaths when it is destroyed, so each test can check which objects a call deleted and in
 * what order. SetUp resets both before every test.
 */
#include "engine/core/ObjectList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ClasList.h"

namespace qel {
namespace {

// Records the order in which objects die.
std::vector<int> deaths;

struct Tracked {
    Tracked() : id(next_id++) {}
    virtual ~Tracked() { deaths.push_back(id); }
    int id;
    static int next_id;
};
int Tracked::next_id = 0;

class ObjectListTest : public ::testing::Test {
protected:
    void SetUp() override {
        deaths.clear();
        Tracked::next_id = 0;
    }
};

TEST_F(ObjectListTest, SetObjectCountGrowsAndDeletesFromTheEnd) {
    ObjectList<Tracked> list;
    list.SetObjectCount(5);
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetObject(i)->id, i);
    list.SetObjectCount(2);
    // Shrinking from 5 to 2 deletes the extra objects from the end backward: ids 4, 3, 2.
    EXPECT_EQ(deaths, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(list.GetCount(), 2);
    list.SetObjectCount(0);
    EXPECT_EQ(deaths, (std::vector<int>{4, 3, 2, 1, 0}));
    // At a count of zero the array itself is freed.
    EXPECT_EQ(list.GetData(), nullptr);
}

// Setting the count through the list's own setter never leaves unset pointers behind.
TEST_F(ObjectListTest, SetCountMakesObjects) {
    ObjectList<Tracked> list;
    // Assigning to Count goes through the list's setter, which makes three objects.
    list.Count = 3;
    ASSERT_EQ(list.Count, 3);
    for (int i = 0; i < 3; ++i) ASSERT_NE(list.GetObject(i), nullptr);
    List<Tracked*>& as_list = list;
    // Through the base List reference, SetCount still deletes the objects past the new count, 2
    // and then 1.
    as_list.SetCount(1);
    EXPECT_EQ(deaths, (std::vector<int>{2, 1}));
}

// Objects made or taken one at a time reallocate the array about log2(n) times (a tree of many
// children, a list of many lines); each object is there once, in order.
TEST_F(ObjectListTest, ObjectsAddedOneAtATimeGrowTheArrayGeometrically) {
    // log2 of 3000 is about 11.6, so the bound of 14 allows geometric growth but fails any growth
    // by a fixed step.
    constexpr int kN = 3000;  // log2: 11.6
    struct Case {
        const char* what;
        void (*op)(ObjectList<Tracked>&);
        bool at_front;  // the newest object comes first
    };
    const Case cases[] = {
        {"AddNew", [](ObjectList<Tracked>& l) { l.AddNew(); }, false},
        {"InsertNew at the front", [](ObjectList<Tracked>& l) { l.InsertNew(0); }, true},
        {"SetObjectCount one more", [](ObjectList<Tracked>& l) { l.SetObjectCount(l.GetCount() + 1); }, false},
        {"AdoptObjects", [](ObjectList<Tracked>& l) {
             Tracked* one = new Tracked;
             l.AdoptObjects(&one, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tracked::next_id = 0;
        ObjectList<Tracked> list;
        int reallocations = 0;
        for (int i = 0; i < kN; ++i) {
            const int32_t before = list.GetCapacity();
            c.op(list);
            // The bool adds 0 or 1, which counts each call that changed the capacity.
            reallocations += list.GetCapacity() != before;
        }
        EXPECT_LE(reallocations, 14);
        ASSERT_EQ(list.GetCount(), kN);
        // InsertNew(0) puts each new object first, so id 2999 leads and id 0 ends the list.
        EXPECT_EQ(list.GetObject(0)->id, c.at_front ? kN - 1 : 0);
        EXPECT_EQ(list.GetObject(kN - 1)->id, c.at_front ? 0 : kN - 1);
        deaths.clear();
        // Shrinking to one object also shrinks the capacity to 1 and deletes the other 2999
        // objects.
        list.SetObjectCount(1);
        EXPECT_EQ(list.GetCapacity(), 1);
        EXPECT_EQ(int(deaths.size()), kN - 1);
    }
}

TEST_F(ObjectListTest, DeleteAndUnlinkOwnership) {
    ObjectList<Tracked> list;
    for (int i = 0; i < 4; ++i) list.AddNew();
    Tracked* kept = list.GetObject(1);
    // UnlinkObject takes the pointer out without deleting the object, and a second call finds
    // nothing; the caller now owns kept and deletes it at the end.
    EXPECT_TRUE(list.UnlinkObject(kept));
    EXPECT_FALSE(list.UnlinkObject(kept));
    EXPECT_TRUE(deaths.empty());
    EXPECT_TRUE(list.Delete(0));  // object 0
    // An index past the end returns false and deletes nothing.
    EXPECT_FALSE(list.Delete(5));
    EXPECT_TRUE(list.DeleteValue(list.GetObject(1)));  // object 3, deleted through Delete
    EXPECT_TRUE(list.DeleteObject(list.GetObject(0)));  // object 2
    EXPECT_EQ(deaths, (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(list.GetCount(), 0);
    delete kept;
}

TEST_F(ObjectListTest, InsertNewAndNullEntries) {
    ObjectList<Tracked> list;
    list.AddNew();                       // 0
    // A negative index inserts at the front, and an index past the end appends; each call returns
    // the new object.
    EXPECT_EQ(list.InsertNew(-3)->id, 1);  // at 0
    // A null entry is allowed, and Clear skips it.
    list.Insert(1, nullptr);
    EXPECT_EQ(list.InsertNew(99)->id, 2);  // appended
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetObject(0)->id, 1);
    EXPECT_EQ(list.GetObject(1), nullptr);
    EXPECT_EQ(list.GetObject(2)->id, 0);
    list.Clear();
    // The list holds 1, null, 0, 2, and Clear deletes from the end, so the deaths read 2, 0, 1.
    EXPECT_EQ(deaths, (std::vector<int>{2, 0, 1}));
}

// An object whose destructor unlinks itself from the list that deletes it.
struct SelfUnlinking {
    // The destructor takes its own pointer out of the list that is deleting it.
    ~SelfUnlinking() { owner->UnlinkObject(this); }
    ObjectList<SelfUnlinking>* owner = nullptr;
};

TEST_F(ObjectListTest, ObjectsThatUnlinkThemselvesWhileDeleted) {
    ObjectList<SelfUnlinking> list;
    for (int i = 0; i < 3; ++i) list.AddNew()->owner = &list;
    // Only one entry goes, 3 to 2, although the destructor also unlinked the object.
    EXPECT_TRUE(list.Delete(1));
    EXPECT_EQ(list.GetCount(), 2);
    list.SetObjectCount(1);
    EXPECT_EQ(list.GetCount(), 1);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ObjectListTest, SortObjectsComparesThePointedObjects) {
    ObjectList<Tracked> list;
    for (int i = 0; i < 6; ++i) list.AddNew()->id = (i * 7) % 6;
    list.SortObjects(ObjectList<Tracked>::ObjectCompareBinding(
        [](void*, Tracked* a, Tracked* b) { return a->id - b->id; }, nullptr));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.GetObject(i)->id, i);
}

// Objects with an even id belong to class 0, ids divisible by three to class 1.
class Classes : public ClasList<Tracked> {
public:
    // Two class lists; multi decides whether an object joins every class it belongs to or only the
    // one GetClassIndex names.
    Classes(bool multi) : ClasList<Tracked>(2, multi) {}
    bool IsClassMember(Tracked* object, int32_t index) override {
        return index == 0 ? object->id % 2 == 0 : object->id % 3 == 0;
    }
    // Ids divisible by three give class 1, id 1 gives 5, which is outside the two lists, and every
    // other id gives class 0.
    int32_t GetClassIndex(Tracked* object) override { return object->id % 3 == 0 ? 1 : object->id == 1 ? 5 : 0; }
};

TEST_F(ObjectListTest, ClasListKeepsEachObjectOnceAndInEveryClassItBelongsTo) {
    Classes multi(true);
    std::vector<Tracked*> made;
    for (int i = 0; i < 7; ++i) multi.Add(made.emplace_back(new Tracked()));
    EXPECT_EQ(multi.GetObjects().GetCount(), 7);
    EXPECT_EQ(multi.GetClassList(0)->GetCount(), 4);  // 0 2 4 6
    EXPECT_EQ(multi.GetClassList(1)->GetCount(), 3);  // 0 3 6
    // An index past the two classes returns null.
    EXPECT_EQ(multi.GetClassList(2), nullptr);

    // Unlink takes object 6 out of the main list and both class lists without deleting it.
    multi.Unlink(made[6]);
    EXPECT_EQ(multi.GetClassList(0)->GetCount(), 3);
    EXPECT_EQ(multi.GetClassList(1)->GetCount(), 2);
    EXPECT_TRUE(deaths.empty());
    delete made[6];
    // Delete takes object 0 out of every list and destroys it, leaving only object 3 in class 1.
    multi.Delete(made[0]);
    EXPECT_EQ(deaths, (std::vector<int>{6, 0}));
    EXPECT_EQ(multi.GetObjects().GetCount(), 5);
    EXPECT_EQ(multi.GetClassList(1)->GetCount(), 1);
    // Clear deletes the five objects left, making seven deaths with the two above.
    multi.Clear();
    EXPECT_EQ(deaths.size(), 7u);
    EXPECT_EQ(multi.GetClassList(0)->GetCount(), 0);
}

TEST_F(ObjectListTest, ClasListSingleClassSkipsAnIndexOutsideItsLists) {
    Classes single(false);
    std::vector<std::unique_ptr<Tracked>> made;
    for (int i = 0; i < 4; ++i) single.Add(made.emplace_back(new Tracked()).get());  // classes 1, none, 0, 1
    // In single mode GetClassIndex decides and not IsClassMember: id 0 goes only to class 1
    // although it is even, and id 1, given index 5, joins no class but stays in the main list.
    EXPECT_EQ(single.GetClassList(0)->GetCount(), 1);
    EXPECT_EQ(single.GetClassList(1)->GetCount(), 2);
    EXPECT_EQ(single.GetObjects().GetCount(), 4);
    // UnlinkAll empties the lists without deleting; the unique_ptrs still own the objects.
    single.UnlinkAll();
    EXPECT_EQ(single.GetObjects().GetCount(), 0);
    EXPECT_TRUE(deaths.empty());
}

}  // namespace
}  // namespace qel
