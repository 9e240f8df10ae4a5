// Parameter change lists and the transfer ring handed to hosted processors.
#include "ParameterChanges.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {

// Copies the queue out in index order, so comparing the result with a list checks the order of the
// points as well as their values. A failed read is reported by EXPECT_EQ but does not stop the
// loop, and offset and value start at 0 for each point so nothing carries over from the one
// before.
std::vector<std::pair<int32, double>> points(IParamValueQueue* q)
{
    std::vector<std::pair<int32, double>> out;
    for (int32 i = 0; i < q->getPointCount(); ++i) {
        int32 offset = 0;
        ParamValue value = 0;
        EXPECT_EQ(q->getPoint(i, offset, value), resultOk);
        out.emplace_back(offset, value);
    }
    return out;
}

} // namespace

TEST(ParameterValueQueueTest, KeepsOnePointPerOffsetInOffsetOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32, double>> adds;
        std::vector<int32> indices;
        std::vector<std::pair<int32, double>> result;
    } cases[] = {
        {"replace at 10", {{10, 0.1}, {5, 0.2}, {10, 0.3}}, {0, 0, 1}, {{5, 0.2}, {10, 0.3}}},
        {"append", {{1, 0.1}, {2, 0.2}, {3, 0.3}}, {0, 1, 2}, {{1, 0.1}, {2, 0.2}, {3, 0.3}}},
        {"insert in the middle", {{0, 0.1}, {20, 0.2}, {7, 0.3}}, {0, 1, 1}, {{0, 0.1}, {7, 0.3}, {20, 0.2}}},
        {"beyond the reserved room", {{6, 6}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}, {0, 0, 0, 0, 0, 0},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
    };
    // In the first case 10 goes in at index 0, then 5 sorts before it and also gets index 0, which
    // moves 10 to index 1. The second add at 10 finds that point and overwrites 0.1 with 0.3, so
    // the answer is index 1 and the queue still holds two points.
    for (const Case& c : cases) {
        auto* q = new ParameterValueQueue(7);
        for (size_t i = 0; i < c.adds.size(); ++i) {
            int32 index = -1;
            EXPECT_EQ(q->addPoint(c.adds[i].first, c.adds[i].second, index), resultOk) << c.what;
            EXPECT_EQ(index, c.indices[i]) << c.what << " add " << i;
        }
        EXPECT_EQ(points(q), c.result) << c.what;
        int32 o = 0;
        ParamValue v = 0;
        // The count is one past the last valid index, so this and -1 are the nearest misses on
        // either side.
        EXPECT_EQ(q->getPoint(q->getPointCount(), o, v), resultFalse) << c.what;
        EXPECT_EQ(q->getPoint(-1, o, v), resultFalse) << c.what;
        q->release();
    }
}

TEST(ParameterChangesTest, SameIdGivesTheSameQueueAndClearedListsReuseQueues)
{
    auto* list = new ParameterChanges(2);
    int32 i1 = -1, i2 = -1, i3 = -1;
    IParamValueQueue* a = list->addParameterData(11, i1);
    IParamValueQueue* again = list->addParameterData(11, i2);
    EXPECT_EQ(a, again);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 0);
    int32 p = 0;
    a->addPoint(0, 0.5, p);
    IParamValueQueue* b = list->addParameterData(12, i3);
    EXPECT_NE(a, b);
    EXPECT_EQ(i3, 1);
    EXPECT_EQ(list->getParameterCount(), 2);
    EXPECT_EQ(list->getParameterData(2), nullptr);

    // Clearing sets the count in use to 0 but keeps the queue objects, so the next add gets the
    // same pointer back with a new id and no points. The 0.5 added to this queue above must not
    // show through.
    list->clearQueue();
    EXPECT_EQ(list->getParameterCount(), 0);
    EXPECT_EQ(list->getParameterData(0), nullptr);
    IParamValueQueue* reused = list->addParameterData(99, i1);
    EXPECT_EQ(reused, a);
    EXPECT_EQ(reused->getParameterId(), 99u);
    EXPECT_EQ(reused->getPointCount(), 0);

    // Beyond the spares: a new queue is appended.
    list->addParameterData(100, i1);
    // Two queues existed before the clear. Id 99 took the first and 100 the second, so 101 finds
    // no spare and lands at index 2 in a third queue.
    list->addParameterData(101, i2);
    EXPECT_EQ(i2, 2);
    EXPECT_EQ(list->countQueues(), 3);
    list->release();
}

TEST(ParameterChangesTest, SetMaxParametersShrinksQueuesAndTheCountInUse)
{
    auto* list = new ParameterChanges(4);
    int32 i = 0;
    list->addParameterData(1, i);
    list->addParameterData(2, i);
    list->addParameterData(3, i);
    // A negative maximum changes nothing: the four queues stay.
    list->setMaxParameters(-1);
    EXPECT_EQ(list->countQueues(), 4);
    // Three of the four queues are in use here, so shrinking to two has to lower the count in use
    // as well, or it would point past the end.
    list->setMaxParameters(2);
    EXPECT_EQ(list->countQueues(), 2);
    EXPECT_EQ(list->getParameterCount(), 2);
    list->release();
}

TEST(ParameterChangesTest, AnswersItsInterfaces)
{
    auto* list = new ParameterChanges(1);
    void* obj = nullptr;
    EXPECT_EQ(list->queryInterface(IParameterChanges::iid, &obj), resultOk);
    EXPECT_EQ(obj, static_cast<IParameterChanges*>(list));
    // Gives back the reference the successful query added. The one from new keeps the list alive
    // for the next query.
    list->release();
    // obj still holds the pointer from the first query, so the null check below shows that a
    // failed query clears it.
    EXPECT_EQ(list->queryInterface(IParamValueQueue::iid, &obj), noInterface);
    EXPECT_EQ(obj, nullptr);
    list->release();
}

// One place stays unread when the ring is full. With capacity 4, changes 0, 1 and 2 advance the
// write position, while 3 is written to the last slot without advancing, so a reader never gets
// it.
TEST(ParameterChangeTransferTest, AFullRingKeepsOverwritingItsNewestSlot)
{
    ParameterChangeTransfer ring(2);  // capacity 4
    ASSERT_EQ(ring.capacity(), 4);
    for (int i = 0; i < 4; ++i)
        ring.addChange(ParamID(i), i * 0.1, i);
    ParamID id;
    ParamValue value;
    int32 offset;
    std::vector<ParamID> read;
    while (ring.getNextChange(id, value, offset))
        read.push_back(id);
    EXPECT_EQ(read, (std::vector<ParamID>{0, 1, 2}));

    // Once a read frees a place, the newest slot is written once more and
    // then moves on.
    ParameterChangeTransfer ring2(2);
    // Changes 3 and 4 both land in the last slot. Reading 0 frees a place, then 7 overwrites that
    // slot and the position advances, which leaves 1, 2 and 7.
    for (int i = 0; i < 5; ++i)
        ring2.addChange(ParamID(i), 0, 0);
    ASSERT_TRUE(ring2.getNextChange(id, value, offset));
    EXPECT_EQ(id, 0u);
    ring2.addChange(7, 0, 0);
    std::vector<ParamID> rest;
    while (ring2.getNextChange(id, value, offset))
        rest.push_back(id);
    EXPECT_EQ(rest, (std::vector<ParamID>{1, 2, 7}));
}

TEST(ParameterChangeTransferTest, WithoutARingNothingIsKept)
{
    ParameterChangeTransfer none(0);
    none.addChange(1, 1, 1);
    ParamID id;
    ParamValue value;
    int32 offset;
    // A false return hands out no change, so the three outputs, uninitialised here, must not be
    // read.
    EXPECT_FALSE(none.getNextChange(id, value, offset));
}

TEST(ParameterChangeTransferTest, DrainsIntoAListAndFillsFromOne)
{
    ParameterChangeTransfer ring(8);
    ring.addChange(3, 0.3, 0);
    ring.addChange(4, 0.4, 0);
    ring.addChange(3, 0.9, 0);  // the later edit wins
    ring.addChange(3, 0.5, 10);
    auto* list = new ParameterChanges(0);
    // The changes are grouped by id in order of first appearance: 3 gets queue 0 and 4 gets queue
    // 1. At offset 0 of id 3 the value 0.9 replaces 0.3. The list was made with room for 0, so
    // both queues are created on the way.
    ring.transferChangesTo(*list);
    ASSERT_EQ(list->getParameterCount(), 2);
    EXPECT_EQ(list->getParameterData(0)->getParameterId(), 3u);
    EXPECT_EQ(points(list->getParameterData(0)), (std::vector<std::pair<int32, double>>{{0, 0.9}, {10, 0.5}}));
    EXPECT_EQ(points(list->getParameterData(1)), (std::vector<std::pair<int32, double>>{{0, 0.4}}));

    ParameterChangeTransfer back(8);
    // The way back goes queue by queue, so both points of 3 come before 4, although 4 was
    // originally added between them.
    back.transferChangesFrom(*list);
    ParamID id;
    ParamValue value;
    int32 offset;
    std::vector<std::pair<ParamID, int32>> got;
    while (back.getNextChange(id, value, offset))
        got.emplace_back(id, offset);
    EXPECT_EQ(got, (std::vector<std::pair<ParamID, int32>>{{3, 0}, {3, 10}, {4, 0}}));
    list->release();
}
