// The default pool keeps its entries across a restart and never loses them
// to a failed write.
#include "TestHost.h"

#include "DefaultPool.h"
#include "FileUtil.h"

#include <fstream>
#include <sys/stat.h>

namespace stavio_test {

TEST(DefaultPool, EntriesSurviveARestart)
{
    TempDir dir;
    std::string path = dir.file("pool.txt");
    {
        IPtr<DefaultPool> pool(new DefaultPool(path), false);
        pool->setInt("KorvaneService", "SETUP-USB-TAVR", 1);
        pool->setFloat("g", "f", -0.125);
        pool->setString("g", "text", "tab\there\nand line");
        Text16 wide = toText16("Mix 1 \xE2\x80\x93 L");
        pool->setString16("g", "wide", wide.c_str());
        pool->setInt("gone", "x", 5);
        pool->removeGroup("gone");
    }
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    int32 i = 0;
    double f = 0;
    EXPECT_TRUE(pool->getInt("KorvaneService", "SETUP-USB-TAVR", &i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(pool->getFloat("g", "f", &f));
    EXPECT_EQ(f, -0.125);
    ASSERT_NE(pool->getString("g", "text"), nullptr);
    EXPECT_STREQ(pool->getString("g", "text"), "tab\there\nand line");
    EXPECT_EQ(toUtf8(pool->getString16("g", "wide")), "Mix 1 \xE2\x80\x93 L");
    EXPECT_FALSE(pool->hasEntry("gone", "x"));
    // Kinds are kept apart: an integer is no text.
    EXPECT_EQ(pool->getString("KorvaneService", "SETUP-USB-TAVR"), nullptr);
}

TEST(DefaultPool, DamagedLinesCostOnlyThemselves)
{
    TempDir dir;
    std::string path = dir.file("pool.txt");
    std::ofstream(path) << "# pool\ng\ta\ti\t7\ngarbage line\ng\tb\tq\t1\ng\tc\ts\tok\n";
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    int32 a = 0;
    EXPECT_TRUE(pool->getInt("g", "a", &a));
    EXPECT_EQ(a, 7);
    EXPECT_FALSE(pool->hasEntry("g", "b"));
    EXPECT_STREQ(pool->getString("g", "c"), "ok");
}

TEST(DefaultPool, AFailedWriteIsReportedAndKeepsTheFile)
{
    TempDir dir;
    std::string path = dir.file("pool.txt");
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    ASSERT_EQ(pool->setInt("g", "a", 1), Ostrel::resultOk);
    std::string before;
    ASSERT_TRUE(readFile(path, before));
    // A folder where the temporary file must go makes the write fail.
    ASSERT_EQ(::mkdir((path + ".part").c_str(), 0755), 0);
    EXPECT_NE(pool->setInt("g", "a", 2), Ostrel::resultOk);
    std::string after;
    ASSERT_TRUE(readFile(path, after));
    EXPECT_EQ(before, after);
}

} // namespace stavio_test
