/*
 * Checks the object collections with a small item type that records its own destruction, so a test
 * can tell removal from deletion. Items are added, looked up by index, tag or name, and then
 * removed with a flag that says whether the collection deletes them. The deletion record is a
 * global shared by the tests.
 */
#include "framework/gui/YPane.h"
#include "framework/gui/YTemplateCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gDeleted;

struct Item {
    explicit Item(std::string n, long t = 0) : name(std::move(n)), tag(t) {}
    ~Item() { gDeleted.push_back(name); }
    long GetTag() const { return tag; }
    const char* GetResourceName() const { return name.c_str(); }
    std::string name;
    long tag;
};

TEST(Collection, RefusesNullAndDuplicates)
{
    YTemplateObjectCollection<Item> c;
    Item a("a");
    EXPECT_FALSE(c.AddObject(nullptr));
    EXPECT_TRUE(c.AddObject(&a));
    EXPECT_FALSE(c.AddObject(&a));
    EXPECT_EQ(c.GetNumObjects(), 1);
    EXPECT_EQ(c.GetObjectIndex(nullptr), -1);
    EXPECT_EQ(c.GetObjectByIndex(-1), nullptr);
    EXPECT_EQ(c.GetObjectByIndex(1), nullptr);
    // The item lives on the stack, so the collection must let go of it without deleting it.
    c.RemoveAllObjects(false);
}

TEST(Collection, RemovalDeletesOnlyOnRequestLastFirst)
{
    // Items of an earlier test add their names here when they go out of scope, so the record has
    // to start empty.
    gDeleted.clear();
    YTemplateObjectCollection<Item> c;
    Item kept("kept");
    c.AddObject(new Item("a"));
    c.AddObject(new Item("b"));
    c.AddObject(new Item("c"));
    c.AddObject(&kept);
    EXPECT_TRUE(c.RemoveObject(&kept, false));
    EXPECT_FALSE(c.RemoveObject(&kept, true));  // absent: nothing deleted
    EXPECT_TRUE(gDeleted.empty());
    c.RemoveAllObjects(true);
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(c.GetNumObjects(), 0);
}

TEST(Collection, FindsByTagFromAStartAndByName)
{
    YTemplatePaneCollection<Item> panes;
    Item p0("p0", 3), p1("p1", 5), p2("p2", 7), p3("p3", 5);
    for (Item* p : {&p0, &p1, &p2, &p3})
        panes.AddObject(p);
    EXPECT_EQ(panes.GetObjectByTag(5, 0), &p1);
    // The search begins at index 2, which skips p1 at index 1 and reaches p3. A start outside 0 to
    // 3 finds nothing.
    EXPECT_EQ(panes.GetObjectByTag(5, 2), &p3);
    EXPECT_EQ(panes.GetObjectByTag(5, 4), nullptr);
    EXPECT_EQ(panes.GetObjectByTag(5, -1), nullptr);
    panes.RemoveAllObjects(false);

    YTemplateBitmapCollection<Item> bitmaps;
    Item x("x.png"), y("y.png");
    bitmaps.AddObject(&x);
    bitmaps.AddObject(&y);
    EXPECT_EQ(bitmaps.GetObjectByName("y.png"), &y);
    EXPECT_EQ(bitmaps.GetObjectByName("z.png"), nullptr);
    bitmaps.RemoveAllObjects(false);
    gDeleted.clear();
}

} // namespace
