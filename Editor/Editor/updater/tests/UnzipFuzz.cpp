// The updater's unpacker over any archive: unpacked or refused with a
// reason, and nothing it writes lies outside its target folder.
#include "Decompress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder per process; the archive beside the target, the target
    // inside a folder of its own so that an escape lands where it is seen.
    static QTemporaryDir root;
    const QString archive = root.path() + "/in.zip";
    const QString target = root.path() + "/a/b/target/";
    QDir(root.path() + "/a").removeRecursively();
    QDir().mkpath(target);
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Decompress unpacker;
    QStringList extracted;
    if (!unpacker.Unzip(archive, target, extracted) && unpacker.errorMessage().isEmpty())
        __builtin_trap();  // a refusal always says why
    // Only the target may have grown.
    const QStringList outside = QDir(root.path() + "/a/b").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList top = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (outside != QStringList{"target"} || top.size() != 2)
        __builtin_trap();
    return 0;
}
