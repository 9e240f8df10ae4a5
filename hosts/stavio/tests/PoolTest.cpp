// The default pool keeps its entries across a restart and never loses them
// to a failed write.
#include "TestHost.h"

#include "DefaultPool.h"
#include "FileSizeLimit.h"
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
    {
        FileSizeLimit full;
        EXPECT_NE(pool->setInt("g", "a", 2), Ostrel::resultOk);
    }
    std::string after;
    ASSERT_TRUE(readFile(path, after));
    EXPECT_EQ(before, after);
}

} // namespace stavio_test

namespace stavio_test {

// A fresh home has neither ~/.local nor ~/.local/share: the pool makes the
// folders at its first write, and the entry is there at the next start.
TEST(DefaultPool, AFreshHomeGetsItsPoolFile)
{
    TempDir dir;
    const std::string home = dir.file("home");
    ::mkdir(home.c_str(), 0755);
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string keepData = oldData ? oldData : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    const std::string path = defaultPoolPath();
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    const std::string dataPath = defaultPoolPath();
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    const std::string relativePath = defaultPoolPath();
    if (oldHome)
        setenv("HOME", keepHome.c_str(), 1);
    if (oldData)
        setenv("XDG_DATA_HOME", keepData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(path, home + "/.local/share/Stavio/DefaultPool.txt");
    EXPECT_EQ(dataPath, dir.file("data") + "/Stavio/DefaultPool.txt");
    EXPECT_EQ(relativePath, path);

    {
        IPtr<DefaultPool> pool(new DefaultPool(path), false);
        EXPECT_EQ(pool->setInt("KorvaneService", "Unaskable", 1), resultOk);
    }
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    int32 v = 0;
    EXPECT_TRUE(pool->getInt("KorvaneService", "Unaskable", &v));
    EXPECT_EQ(v, 1);

    // A file where a folder must be: refused, not written elsewhere.
    const std::string blocked = dir.file("file");
    std::ofstream(blocked) << "x";
    IPtr<DefaultPool> refused(new DefaultPool(blocked + "/Stavio/DefaultPool.txt"), false);
    EXPECT_EQ(refused->setInt("g", "k", 1), resultFalse);
}

} // namespace stavio_test
