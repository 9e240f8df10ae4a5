// A spot-data folder of the test's own: a fresh temporary data root that
// $XDG_DATA_HOME points at while the object lives ($XDG_DATA_DIRS points at
// an empty place), so no test ever reads the user's folders.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

class SpotFolder {
public:
    // withFolder false: the data root has no "Korvane/FBLD".
    explicit SpotFolder(bool withFolder = true)
    {
        char pattern[] = "/tmp/dodevaz-spots-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::mkdir((root_ + "/home").c_str(), 0700);
        ::mkdir((root_ + "/dirs").c_str(), 0700);
        if (withFolder) {
            ::mkdir((root_ + "/home/Korvane").c_str(), 0700);
            ::mkdir(folder().c_str(), 0700);
        }
        ::setenv("XDG_DATA_HOME", (root_ + "/home").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root_ + "/dirs").c_str(), 1);
    }
    ~SpotFolder()
    {
        const std::string cmd = "rm -rf '" + root_ + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", root_.c_str());
    }
    std::string folder() const { return root_ + "/home/Korvane/FBLD"; }
    std::string root() const { return root_; }

    void mkdir(const std::string& relative) const { ::mkdir((folder() + "/" + relative).c_str(), 0700); }
    void write(const std::string& relative, const std::vector<unsigned char>& bytes) const
    {
        FILE* f = std::fopen((folder() + "/" + relative).c_str(), "wb");
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // A 512-byte block whose spot k entry e is base + 10 k + e, unique id 1..4.
    static std::vector<unsigned char> block(int base, const unsigned char id[4] = nullptr)
    {
        std::vector<unsigned char> b(512, 0);
        std::memcpy(b.data(), "FBLD", 4);
        const unsigned char defaultId[4] = {1, 2, 3, 4};
        std::memcpy(b.data() + 16, id ? id : defaultId, 4);
        for (int k = 0; k < 9; ++k) {
            for (int e = 0; e < 17; ++e) {
                const int v = base + 10 * k + e;
                b[size_t(32 + 40 * k + 2 * e)] = static_cast<unsigned char>(v >> 8);
                b[size_t(33 + 40 * k + 2 * e)] = static_cast<unsigned char>(v);
            }
        }
        return b;
    }

private:
    std::string root_;
};
