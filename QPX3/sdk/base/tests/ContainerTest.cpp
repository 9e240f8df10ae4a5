// TArray and TLinkedList: growth, removal, out-of-range access, iteration
// and the references held by IPtr elements.
#include "SdkTestUtil.h"

#include "sdk/base/containers/tarray.h"
#include "sdk/base/containers/tlinkedlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ostrel;
using namespace sdktest;

namespace {

// Each case gives the start capacity, the growth step and the capacity expected after each add.
// Step 0 forbids growth, so the fifth add to four places fails; -1 doubles. With 3 and 2 the
// fourth add grows the array to 5 and the sixth to 7.
TEST(TArrayGrowth, FollowsTheGrowthStep)
{
    struct Case {
        int32 initialSize, delta;
        std::vector<int32> capacityAfterEachAdd;  // -1: that add fails
    } const kCases[] = {
        {0, 10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
        {4, 0, {4, 4, 4, 4, -1}},
        {0, -1, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
        {3, 2, {3, 3, 3, 5, 5, 7}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.initialSize << "/" << c.delta);
        TArray<int32> a(c.initialSize, c.delta);
        EXPECT_EQ(c.initialSize, a.size());
        int32 added = 0;
        for (int32 expected : c.capacityAfterEachAdd) {
            // Values start at 100, so a stored element can be confused neither with its index nor
            // with the empty element 0.
            bool ok = a.add(added + 100);
            EXPECT_EQ(expected >= 0, ok);
            if (ok) {
                ++added;
                EXPECT_EQ(expected, a.size());
            }
        }
        EXPECT_EQ(added, a.total());
        for (int32 i = 0; i < added; ++i)
            EXPECT_EQ(100 + i, a.at(i));
    }
}

TEST(TArrayGrowth, DoublingGoesTenTwentyForty)
{
    TArray<int32> a(0, -1);
    std::vector<int32> capacities;
    // Only changes of capacity are recorded. The 21st add is the first that does not fit into 20
    // places, so the loop just reaches 40.
    for (int32 i = 0; i < 21; ++i) {
        a.add(i);
        if (capacities.empty() || capacities.back() != a.size())
            capacities.push_back(a.size());
    }
    EXPECT_EQ((std::vector<int32>{10, 20, 40}), capacities);
}

TEST(TArrayRemoval, MovesElementsDownAndClearsTheFreedPlace)
{
    int destroyed = 0;
    TArray<IPtr<Counted>> a(0, 10);
    // With false the IPtr takes over the reference the object was created with. Each object
    // therefore counts 1 for its local pointer and 2 while the array holds it as well.
    IPtr<Counted> x(new Counted(&destroyed), false), y(new Counted(&destroyed), false),
        z(new Counted(&destroyed), false);
    a.add(x);
    a.add(y);
    a.add(z);
    EXPECT_EQ(2, x->getRefCount());
    ASSERT_TRUE(a.removeAt(0));
    EXPECT_EQ(1, x->getRefCount());  // released by the array
    EXPECT_EQ(y, a.at(0));
    EXPECT_EQ(z, a.at(1));
    EXPECT_EQ(2, a.total());
    EXPECT_EQ(2, z->getRefCount());  // once, not left behind in the freed place
    // Index 2 lies within the capacity of 10 but is the first one past the two elements left.
    EXPECT_FALSE(a.removeAt(2));
    EXPECT_FALSE(a.removeAt(-1));
    EXPECT_TRUE(a.remove(z));
    EXPECT_FALSE(a.remove(z));
    EXPECT_EQ(1, z->getRefCount());
    a.removeAll();
    EXPECT_EQ(1, y->getRefCount());
    EXPECT_EQ(10, a.size());  // the capacity stays
}

TEST(TArrayAccess, OutOfRangeAnswersTheEmptyElementWhichCannotBeOverwritten)
{
    TArray<int32> a(0, 10);
    a.add(1);
    a.add(2);
    a.add(3);
    EXPECT_EQ(0, a.at(5));
    EXPECT_EQ(0, a.at(-1));
    a.at(5) = 42;  // a caller writing through a failed lookup
    // Still 0 after 42 was written through the failed lookup: the write must not show up in later
    // answers.
    EXPECT_EQ(0, a.at(7));
    EXPECT_EQ(0, a.lookup(9));
    ASSERT_TRUE(a.removeAt(0));
    // The new element goes to index 2, the place that the removal has just freed.
    ASSERT_TRUE(a.add(4));
    EXPECT_EQ(4, a.at(2));
    a.at(9) = 42;
    a.removeAll();
    a.resize(5);
    EXPECT_EQ(0, a.total());
    // On an emptied array the iterator is done at once and answers the empty element, not the 42
    // written above.
    TIterator<int32>* it = a.newIterator();
    EXPECT_TRUE(it->done());
    EXPECT_EQ(0, it->next());
    delete it;
}

TEST(TArrayAccess, LookupContainsOccurrencesAndResize)
{
    TArray<int32> a(2, 10);
    for (int32 v : {5, 7, 5, 9})
        a.add(v);
    EXPECT_EQ(2, a.occurrences(5));
    EXPECT_TRUE(a.contains(9));
    EXPECT_FALSE(a.contains(8));
    a.lookup(7) = 8;  // lookup answers the stored element
    EXPECT_TRUE(a.contains(8));
    EXPECT_EQ(1, a.index(8));
    EXPECT_EQ(-1, a.index(7));
    // Shrinking below the number of elements cuts the array: of the four elements the 9 is lost.
    ASSERT_TRUE(a.resize(3));
    EXPECT_EQ(3, a.total());
    EXPECT_EQ(3, a.size());
    // Index 5 lies past the three elements and is refused. The insertion at 0 that follows has to
    // grow the full array and move the others up by one.
    EXPECT_FALSE(a.doInsertAt(5, 1));
    EXPECT_TRUE(a.doInsertAt(0, 1));
    EXPECT_EQ(1, a.at(0));
    EXPECT_EQ(5, a.at(1));
    ASSERT_TRUE(a.resize(0));
    EXPECT_EQ(0, a.size());
    EXPECT_TRUE(a.isEmpty());
    // newInstance hands over ownership, so the result is kept in a unique_ptr. It is an empty
    // container, not a copy of the elements.
    std::unique_ptr<TContainer<int32>> other(a.newInstance());
    EXPECT_TRUE(other->isEmpty());
    EXPECT_EQ(0, other->size());
}

TEST(TArrayIteration, ForwardInIndexOrderAndBackwardFromTheLast)
{
    TArray<int32> a(0, 10);
    for (int32 v : {1, 2, 3, 4})
        a.add(v);
    std::unique_ptr<TIterator<int32>> it(a.newIterator());
    std::vector<int32> seen;
    while (!it->done())
        seen.push_back(it->next());
    EXPECT_EQ((std::vector<int32>{1, 2, 3, 4}), seen);
    // Once past the last element the iterator answers the empty element.
    EXPECT_EQ(0, it->current());
    seen.clear();
    it->last();
    EXPECT_EQ(4, it->current());
    while (!it->done())
        seen.push_back(it->previous());
    EXPECT_EQ((std::vector<int32>{4, 3, 2, 1}), seen);
    it->first();
    // Moves from the 1 to the 2, the element that is removed next.
    it->next();
    EXPECT_TRUE(a.remove(*it));  // the iterator's current element: 2
    EXPECT_EQ((std::vector<int32>{1, 3, 4}), (std::vector<int32>{a.at(0), a.at(1), a.at(2)}));
}

TEST(TLinkedList, AddRemoveAndAccess)
{
    TLinkedList<int32> list;
    for (int32 v : {1, 2, 3, 4, 5})
        list.add(v);
    EXPECT_EQ(5, list.total());
    EXPECT_EQ(3, list.at(2));
    EXPECT_EQ(0, list.at(5));
    list.at(5) = 99;
    // The 99 written through a bad index must not come back from another bad index.
    EXPECT_EQ(0, list.at(6));
    EXPECT_EQ(1, list.removeFirst());
    EXPECT_EQ(5, list.removeLast());
    // Both ends are gone, so the list is 2, 3, 4 and index 1 is the 3. Two elements remain, which
    // makes index 2 out of range.
    EXPECT_TRUE(list.removeAt(1));  // 3
    EXPECT_FALSE(list.removeAt(2));
    EXPECT_EQ(2, list.total());
    EXPECT_EQ(2, list.at(0));
    EXPECT_EQ(4, list.at(1));
    EXPECT_TRUE(list.remove(4));
    EXPECT_FALSE(list.remove(4));
    EXPECT_EQ(2, list.lookup(2));
    EXPECT_EQ(0, list.lookup(7));
    list.removeAll();
    EXPECT_TRUE(list.isEmpty());
    // Removing from either end of an empty list answers the empty element.
    EXPECT_EQ(0, list.removeFirst());
    EXPECT_EQ(0, list.removeLast());
    list.add(8);  // head and tail are sound after emptying
    list.add(9);
    EXPECT_EQ(9, list.removeLast());
    EXPECT_EQ(8, list.removeLast());
}

TEST(TLinkedList, IteratorWalksBothWaysAndRemovesItsOwnElement)
{
    TLinkedList<int32> list;
    for (int32 v : {1, 2, 2, 3})
        list.add(v);
    std::unique_ptr<TIterator<int32>> it(list.newIterator());
    std::vector<int32> seen;
    while (!it->done())
        seen.push_back(it->next());
    EXPECT_EQ((std::vector<int32>{1, 2, 2, 3}), seen);
    seen.clear();
    it->last();
    while (!it->done())
        seen.push_back(it->previous());
    EXPECT_EQ((std::vector<int32>{3, 2, 2, 1}), seen);

    it->first();
    it->next();
    it->next();  // on the second 2
    // The two equal values make this a test of position. Had the first 2 been removed, the
    // iterator would still stand on the second; the 3 below shows that the element under the
    // iterator went.
    EXPECT_TRUE(list.remove(*it));
    EXPECT_EQ(3, it->current());  // moved on to the element that followed
    EXPECT_EQ(3, list.total());
    EXPECT_EQ((std::vector<int32>{1, 2, 3}), (std::vector<int32>{list.at(0), list.at(1), list.at(2)}));
}

TEST(TLinkedList, IPtrElementsAreReleasedOnce)
{
    int destroyed = 0;
    // Plain pointers hold no reference, so they do not disturb the counts. They may be used only
    // while the list keeps the object alive.
    std::vector<Counted*> objects;
    {
        TLinkedList<IPtr<Counted>> list;
        for (int i = 0; i < 4; ++i) {
            objects.push_back(new Counted(&destroyed));
            list.add(IPtr<Counted>(objects.back(), false));  // the list holds the only reference
        }
        EXPECT_EQ(1, objects[0]->getRefCount());
        {
            // The node is gone after this call, so the count of 1 belongs to first alone and the
            // object is destroyed at the end of the block.
            IPtr<Counted> first = list.removeFirst();  // keeps its own reference
            EXPECT_EQ(1, first->getRefCount());
        }
        EXPECT_EQ(1, destroyed);
        EXPECT_TRUE(list.removeAt(0));
        EXPECT_EQ(2, destroyed);
        list.removeAll();
        EXPECT_EQ(4, destroyed);
        // The list must work again after removeAll. Its destructor then releases this fifth
        // object.
        list.add(IPtr<Counted>(new Counted(&destroyed), false));
    }
    EXPECT_EQ(5, destroyed);
}

TEST(TArrayOfIPtr, DestructionReleasesEachElementOnce)
{
    int destroyed = 0;
    {
        TArray<IPtr<Counted>> a(0, 10);
        // Twelve adds exceed the first ten places, so the elements are moved once. None may be
        // destroyed by the move, and each must go exactly once when the array does.
        for (int i = 0; i < 12; ++i)
            a.add(IPtr<Counted>(new Counted(&destroyed), false));
        EXPECT_EQ(20, a.size());
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(12, destroyed);
}

} // namespace
