/*
 * Checks the parser on a fixed table, then the lookup on the running system, which must have
 * mounts at the root and /proc.
 */
#include "platform/LinuxMounts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vq::platform;

TEST(Mounts, ParsesMountPointsWithEscapedCharacters)
{
    // The fifth field is the mount point, with octal escapes: \040 is a space, \011 a tab, \134 a
    // backslash. The blank last line adds no entry.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 8:17 / /media/alice/My\\040Disk rw,nosuid shared:20 - vfat /dev/sdb1 rw\n"
                             "41 22 0:5 / /mnt/tab\\011and\\134slash rw - tmpfs none rw\n"
                             "\n";
    EXPECT_EQ(parseMountInfo(table), (QStringList{"/", "/media/alice/My Disk", "/mnt/tab\tand\\slash"}));
}

TEST(Mounts, TheSystemKnowsItsOwnMountPoints)
{
    LinuxMounts mounts;
    EXPECT_TRUE(mounts.isMountPoint("/"));
    EXPECT_TRUE(mounts.isMountPoint("/proc"));
    QTemporaryDir plain;
    EXPECT_FALSE(mounts.isMountPoint(plain.path()));
    EXPECT_FALSE(mounts.isMountPoint(plain.path() + "/missing"));
}
