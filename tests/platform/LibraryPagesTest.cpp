#include "platform/LibraryPages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <dlfcn.h>

namespace vq::platform {
namespace {

LoadedObject object(const char* name, std::initializer_list<const char*> needs)
{
    LoadedObject o{QByteArray(name), {}};
    for (const char* need : needs) {
        o.needs.append(QByteArray(need));
    }
    return o;
}

TEST(LibraryPages, OnlyWhatNothingElseNeedsBelongsToALibrary)
{
    // The program needs Qt and zlib; the feature's library brings in its own image codec and
    // curl, and needs zlib too, which stays the program's.
    const QList<LoadedObject> loaded{
        object("", {"libQt6Core.so.6", "libz.so.1"}),
        object("libQt6Core.so.6", {"libz.so.1", "libc.so.6"}),
        object("libz.so.1", {"libc.so.6"}),
        object("libc.so.6", {}),
        object("libfeature.so.5", {"liblept.so.5", "libcurl.so.4", "libz.so.1"}),
        object("liblept.so.5", {"libtiff.so.6", "libz.so.1"}),
        object("libtiff.so.6", {"libz.so.1"}),
        object("libcurl.so.4", {"libc.so.6"}),
        // A plugin loaded later that also reads TIFF keeps that library.
        object("libqtiff.so", {"libtiff.so.6"}),
    };
    EXPECT_EQ(objectsOnlyNeededBy(loaded, "libfeature.so.5"),
              (QSet<QByteArray>{"libfeature.so.5", "liblept.so.5", "libcurl.so.4"}));
    EXPECT_TRUE(objectsOnlyNeededBy(loaded, "libmissing.so.1").isEmpty());
    // The program's own library is never the feature's.
    EXPECT_TRUE(objectsOnlyNeededBy(loaded, "libz.so.1").isEmpty());
}

TEST(LibraryPages, TheProcessListsItsLoadedObjectsWithWhatTheyNeed)
{
    const QList<LoadedObject> loaded = loadedObjects();
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_TRUE(loaded.first().name.isEmpty());
    const auto libc =
        std::find_if(loaded.cbegin(), loaded.cend(), [](const LoadedObject& o) { return o.name == "libc.so.6"; });
    EXPECT_NE(libc, loaded.cend());
    EXPECT_FALSE(loaded.first().needs.isEmpty());
}

// The resident kB of the mappings of files whose path holds part, from the process's memory map.
qint64 residentKb(const QByteArray& part)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression mapping(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
    qint64 total = 0;
    bool inFile = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (mapping.match(QString::fromLatin1(line)).hasMatch()) {
            inFile = line.contains(part);
        } else if (inFile && line.startsWith("Rss:")) {
            total += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return total;
}

TEST(LibraryPages, ALibraryLoadedForOneFeatureLeavesTheResidentSet)
{
    // A library the test process does not otherwise load (builds without libraries loaded on
    // first use link it at start, and it is the program's then).
    if (void* linked = dlopen("libtesseract.so.5", RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(linked);
        GTEST_SKIP() << "libtesseract.so.5 is linked at start";
    }
    void* handle = dlopen("libtesseract.so.5", RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        GTEST_SKIP() << "no libtesseract.so.5";
    }
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(dlsym(handle, "TessVersion"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(version(), nullptr);
    const qint64 before = residentKb("/libtesseract.so");
    const qsizetype asked = pageOutLibrary("libtesseract.so");
    EXPECT_GT(asked, 0);
    EXPECT_LT(residentKb("/libtesseract.so"), before);
    // What was handed back comes back on use.
    EXPECT_STREQ(version(), version());
    dlclose(handle);
}

} // namespace
} // namespace vq::platform
