// Project files from outside: a cut file, a FIFO, a device, a huge file or
// one with too many attributes is refused with a message naming it, and
// nothing of it is applied or written back. Saving keeps the file's mode and
// links and never follows a link someone planted.
#include "TestHost.h"

#include "FileUtil.h"
#include "HostAttributes.h"
#include "Projects.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stavio_test {

namespace {

std::string fileText(const std::string& path)
{
    std::string text;
    readFile(path, text);
    return text;
}

FUnknown* asObject(HostAttributes* list)
{
    return static_cast<FUnknown*>(static_cast<IAttributes2*>(list));
}

// A project as the host writes it: tracks with port names, extension
// settings in nested lists.
std::string sampleProject(const std::string& path)
{
    IPtr<Project> p(new Project("Song"), false);
    p->setTracks({{"Vocal", true, {"ZQ640 Analog In 3", "ZQ640 Analog In 4"}}, {"Mix", false, {"ZQ640 Out 1"}}});
    IPtr<HostAttributes> list(new HostAttributes, false);
    list->set("NUMS", FVariant(int64(2)));
    list->set("Name0", FVariant("ZQ640"));
    p->setProjectAttribute("Z640", FVariant(asObject(list.get())), 1);
    std::string error;
    EXPECT_TRUE(p->write(path, error)) << error;
    return fileText(path);
}

}  // namespace

// Every cut of a project short of its closing line is refused, with the
// file's name; the whole file, and one without its last line break, load.
TEST(ProjectFileSafety, EveryCutOfAProjectIsRefused)
{
    TempDir dir;
    const std::string whole = sampleProject(dir.file("whole.stavio"));
    ASSERT_EQ(whole.substr(whole.size() - 4), "end\n");
    const std::string path = dir.file("cut.stavio");
    for (size_t length = 0; length < whole.size() - 1; ++length) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << whole.substr(0, length);
        std::string error;
        EXPECT_FALSE(Project::load(path, error)) << "cut at " << length << ": " << whole.substr(0, length);
        EXPECT_NE(error.find(path), std::string::npos) << length << ": " << error;
    }
    for (size_t length : {whole.size() - 1, whole.size()}) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << whole.substr(0, length);
        std::string error;
        IPtr<Project> p = Project::load(path, error);
        ASSERT_TRUE(p) << error;
        EXPECT_EQ(p->getTracks().size(), 2u);
    }
}

// Opening a cut project changes nothing: the host keeps what it had, and a
// save afterwards does not write the cut file.
TEST_F(HostTest, ACutProjectIsNotOpenedAndNotSavedOver)
{
    start();
    const std::string whole = sampleProject(dir.file("whole.stavio"));
    const struct Cut {
        const char* where;
        size_t length;
    } cuts[] = {
        {"after the header", whole.find("title")},
        {"inside the title", whole.find("Song") + 2},
        {"after the first track", whole.find("track\tout")},
        {"inside a port name", whole.find("Analog In 4") + 6},
        {"before the attributes", whole.find("attributes")},
        {"inside the attributes", whole.find("Name0")},
        {"before the closing line", whole.size() - 4},
    };
    for (const Cut& cut : cuts) {
        const std::string path = dir.file("cut.stavio");
        const std::string text = whole.substr(0, cut.length);
        std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
        Project* before = host->getProjectService().currentProject();
        std::string error;
        EXPECT_FALSE(host->getProjectService().openProject(path, error)) << cut.where;
        EXPECT_NE(error.find(path), std::string::npos) << cut.where << ": " << error;
        EXPECT_EQ(host->getProjectService().currentProject(), before) << cut.where;
        host->getProjectService().saveProject(std::string(), error);
        EXPECT_EQ(fileText(path), text) << cut.where;
    }
}

// A FIFO, a folder or a device given as a project is refused at once (a
// FIFO's open would wait for a writer for good; /dev/zero never ends).
TEST(ProjectFileSafety, OnlyPlainFilesAreRead)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo.stavio");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.path, std::string("/dev/zero"), std::string("/dev/null")}) {
        auto load = std::async(std::launch::async, [path] {
            std::string error;
            const bool loaded = bool(Project::load(path, error));
            return std::make_pair(loaded, error);
        });
        const bool waited = load.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
        if (waited) {
            // Let a reader stuck in the FIFO's open go.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        const auto result = load.get();
        EXPECT_FALSE(waited) << path;
        EXPECT_FALSE(result.first) << path;
        EXPECT_NE(result.second.find(path + ": not a regular file"), std::string::npos) << result.second;
    }
}

// A file larger than a project may be, or of more lines, is refused before
// its lines are made (a sparse file: no disk space used).
TEST(ProjectFileSafety, SizeIsBounded)
{
    TempDir dir;
    const std::string big = dir.file("big.stavio");
    std::ofstream(big) << "stavio-project 1\nattributes\nend\n";
    ASSERT_EQ(::truncate(big.c_str(), off_t(Project::kMaxFileBytes) + 1), 0);
    std::string error;
    EXPECT_FALSE(Project::load(big, error));
    EXPECT_NE(error.find(big + ": larger than 64 MiB"), std::string::npos) << error;

    const std::string lines = dir.file("lines.stavio");
    std::ofstream(lines) << "stavio-project 1\n" << std::string(Project::kMaxLines, '\n') << "attributes\nend\n";
    EXPECT_FALSE(Project::load(lines, error));
    EXPECT_NE(error.find("more than 1000000 lines"), std::string::npos) << error;
}

// Attributes are found by key, not by a walk through all of them: the
// largest list a project may hold opens; one more entry, nested or not, is
// refused on reading and not written.
TEST(ProjectFileSafety, AttributesAreIndexedAndBounded)
{
    TempDir dir;
    const size_t most = HostAttributes::kMaxEntries;
    auto project = [](size_t top, size_t nested) {
        std::string text = "stavio-project 1\nattributes\n";
        for (size_t i = 0; i < top; ++i)
            text += "  i\tK" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
        text += "  object\tL\n";
        for (size_t i = 0; i < nested; ++i)
            text += "    i\tN" + std::to_string(i) + "\t1\n";
        return text + "  end\nend\n";
    };
    const std::string path = dir.file("many.stavio");
    std::ofstream(path) << project(most - 11, 10);
    std::string error;
    IPtr<Project> p = Project::load(path, error);
    ASSERT_TRUE(p) << error;
    FVariant v;
    ASSERT_EQ(p->getProjectAttribute("K77777", v), resultOk);
    EXPECT_EQ(v.getInt(), 77777);
    EXPECT_EQ(p->getAttributes()->countAttributes(), int32(most - 10));
    EXPECT_STREQ(p->getAttributes()->getAttributeKey(int32(most - 12)), "K99988");  // order kept
    const std::string saved = dir.file("saved.stavio");
    ASSERT_TRUE(p->write(saved, error)) << error;
    IPtr<Project> again = Project::load(saved, error);
    ASSERT_TRUE(again) << error;  // what the host writes, it reads
    EXPECT_EQ(again->getAttributes()->countAttributes(), int32(most - 10));

    for (const auto& counts : {std::make_pair(most - 10, size_t(10)), std::make_pair(size_t(0), most)}) {
        std::ofstream(path, std::ios::trunc) << project(counts.first, counts.second);
        EXPECT_FALSE(Project::load(path, error)) << counts.first;
        EXPECT_NE(error.find(path + ": more than 100000 attributes"), std::string::npos) << error;
    }

    // One more than a file may hold is not written.
    p->setProjectAttribute("ONE MORE", FVariant(int64(1)), 1);
    const std::string before = fileText(saved);
    EXPECT_FALSE(p->write(saved, error));
    EXPECT_NE(error.find("more than 100000 project attributes"), std::string::npos) << error;
    EXPECT_TRUE(p->isDirty());
    EXPECT_EQ(fileText(saved), before);
}

// A 0600 project stays 0600; one opened through a link is saved into the
// link's target; a link planted under the old temporary name is not followed.
TEST(ProjectFileSafety, SavingKeepsModeAndLinks)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0700), 0);
    const std::string real = dir.file("real/p.stavio"), link = dir.file("p.stavio");
    sampleProject(real);
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real/p.stavio", link.c_str()), 0);
    std::ofstream(dir.file("victim")) << "precious";
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), (real + ".part").c_str()), 0);

    std::string error;
    IPtr<Project> p = Project::load(link, error);
    ASSERT_TRUE(p) << error;
    p->setProjectAttribute("EDIT", FVariant(int64(5)), 1);
    ASSERT_EQ(p->save(), resultOk) << p->lastError();
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(fileText(real).find("i\tEDIT\t5"), std::string::npos);
    EXPECT_EQ(fileText(dir.file("victim")), "precious");
}

// Under a file-size limit a save fails and says so; the host is not killed
// by SIGXFSZ, and no temporary file is left beside the project.
TEST(ProjectFileSafety, ASaveBeyondTheFileSizeLimitIsReported)
{
    TempDir dir;
    const std::string script = dir.file("save.txt");
    std::ofstream(script) << "save " << dir.file("p.stavio") << "\nquit\n";
    const std::string cmd = "ulimit -f 0; exec '" + std::string(std::getenv("ZQ640_STAGE_DIR")) +
                            "/bin/stavio-host' --modules '" + testStage() + "/HostExtensions' --script '" + script +
                            "' --pool '" + dir.file("pool.txt") + "' --headless 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("project not saved: cannot write " + dir.file("p.stavio") + ": File too large"),
              std::string::npos)
        << out;
    std::string listing;
    FILE* ls = ::popen(("ls -A '" + dir.path + "'").c_str(), "r");
    while ((n = std::fread(buf.data(), 1, buf.size(), ls)) > 0)
        listing.append(buf.data(), n);
    ::pclose(ls);
    EXPECT_EQ(listing.find("p.stavio"), std::string::npos) << "nothing left beside the project:\n" << listing;
}

} // namespace stavio_test
