// Temporary folders and files for tests; removed when the object dies.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string t = std::string(base && *base ? base : "/tmp") + "/zq640-test-XXXXXX";
        // mkdtemp replaces the six X's inside the string itself, so it needs a writable buffer.
        char* p = mkdtemp(&t[0]);
        path_ = p ? p : "";
    }
    ~TempDir()
    {
        // The path is empty when mkdtemp failed; there is nothing to remove then.
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Writes a file, creating its folders.
    void write(const std::string& rel, const std::string& content, bool executable = false) const
    {
        std::string full = path_ + "/" + rel;
        // The path stands between single quotes in a shell command, so rel must not contain one.
        std::system(("mkdir -p \"$(dirname '" + full + "')\"").c_str());
        // The unnamed stream closes at the end of this statement, so the content is in the file
        // before chmod or any reader gets to it.
        std::ofstream(full, std::ios::binary) << content;
        if (executable)
            chmod(full.c_str(), 0755);
    }

private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readTextFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A variable set to nothing gets the fallback too.
inline std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The names in a folder, "." and ".." left out; none when it cannot be read.
inline std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}
