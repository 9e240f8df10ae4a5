#include "LibraryFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Reads exactly size bytes at offset; false with the system's reason.
bool readAt(int fd, uint64_t offset, void* out, size_t size, std::string& why)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, static_cast<char*>(out) + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0) {
            why = "the file changed while being read";
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool cutShort(const std::string& what, uint64_t end, uint64_t size, std::string& why)
{
    const std::string at = std::to_string(end), has = std::to_string(size);
    why = "cut short: " + what + " ends at byte " + at + ", the file has " + has + " bytes";
    return false;
}

// Whether a table of count entries of entrySize bytes at offset lies in the
// file; its end in end.
bool tableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t size, uint64_t& end)
{
    const uint64_t bytes = count * entrySize;  // both at most 16 bits
    end = offset + bytes;
    return end >= offset && end <= size;
}

template <class Ehdr, class Phdr>
bool checkImage(int fd, uint64_t size, std::string& why)
{
    Ehdr eh;
    if (size < sizeof eh)
        return cutShort("the ELF header", sizeof eh, size, why);
    if (!readAt(fd, 0, &eh, sizeof eh, why))
        return false;
    uint64_t end = 0;
    if (eh.e_phnum != 0) {
        if (!tableFits(eh.e_phoff, eh.e_phnum, eh.e_phentsize, size, end))
            return cutShort("the program header table", end < eh.e_phoff ? UINT64_MAX : end, size, why);
        // Entries of another size are the loader's to refuse.
        if (eh.e_phentsize == sizeof(Phdr)) {
            const uint64_t bytes = uint64_t(eh.e_phnum) * sizeof(Phdr);
            if (bytes > kZQLibraryHeaderBytes) {
                why = "its program header table is larger than " + std::to_string(kZQLibraryHeaderBytes >> 10) +
                      " KiB";
                return false;
            }
            std::vector<Phdr> ph(eh.e_phnum);
            if (!readAt(fd, eh.e_phoff, ph.data(), size_t(bytes), why))
                return false;
            for (size_t i = 0; i < ph.size(); ++i) {
                if (ph[i].p_type != PT_LOAD)
                    continue;
                const uint64_t from = ph[i].p_offset, length = ph[i].p_filesz;
                end = from + length;
                if (end < from || end > size)
                    return cutShort("loaded segment " + std::to_string(i), end < from ? UINT64_MAX : end, size, why);
            }
        }
    }
    // Not mapped, but a file whose section headers are gone was cut too.
    if (eh.e_shoff != 0) {
        const uint64_t count = eh.e_shnum != 0 ? eh.e_shnum : 1;  // 0: the count is in the first entry
        if (!tableFits(eh.e_shoff, count, eh.e_shentsize, size, end))
            return cutShort("the section header table", end < eh.e_shoff ? UINT64_MAX : end, size, why);
    }
    return true;
}

}  // namespace

bool ZQLibraryFileIsWhole(const std::string& path, std::string& why)
{
    why.clear();
    // The kind is checked before the open (a FIFO's open waits for a writer)
    // and again on what was opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool whole = true;
    unsigned char ident[EI_NIDENT] = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        whole = false;
    } else if (uint64_t(st.st_size) >= SELFMAG && readAt(fd, 0, ident, SELFMAG, why) &&
               std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
        const uint64_t size = uint64_t(st.st_size);
        if (size < EI_NIDENT) {
            whole = cutShort("the ELF header", EI_NIDENT, size, why);
        } else if (!readAt(fd, 0, ident, EI_NIDENT, why)) {
            whole = false;
        } else {
            const bool native = ident[EI_DATA] == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB);
            // Another class or byte order is the loader's to refuse.
            if (native && ident[EI_CLASS] == ELFCLASS64)
                whole = checkImage<Elf64_Ehdr, Elf64_Phdr>(fd, size, why);
            else if (native && ident[EI_CLASS] == ELFCLASS32)
                whole = checkImage<Elf32_Ehdr, Elf32_Phdr>(fd, size, why);
        }
    } else if (!why.empty()) {
        whole = false;  // the first bytes could not be read
    }
    ::close(fd);
    return whole;
}
