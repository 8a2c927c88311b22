/*
 * Drives the login item against a desktop entry in a temporary folder, which leaves the user's
 * real autostart entries alone. The status has to follow the file as it stands at each call: one
 * test rewrites the entry behind a live object and expects the next answer to change with it.
 */
#include "platform/AutostartLoginItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vq::platform {
namespace {

TEST(AutostartLoginItem, RegistersAndRemovesItsDesktopEntry)
{
    QTemporaryDir dir;
    // The autostart folder does not exist yet, so registering has to create it before it can write
    // the entry.
    const QString entry = dir.filePath("autostart/vorquell.desktop");
    AutostartLoginItem item(entry, "/bin/true");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/bin/true\"\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST(AutostartLoginItem, ReadsEntriesTheDesktopDisabledOrThatPointNowhere)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("vorquell.desktop");
    // The file closes when the lambda returns, which flushes the text before the next status call
    // reads it.
    const auto write = [&](const QByteArray& text) {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    AutostartLoginItem item(entry, "/bin/true");
    write("[Desktop Entry]\nType=Application\nExec=/bin/true\nHidden=true\n");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    write("[Desktop Entry]\nType=Application\nExec=/bin/true\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // Nothing disables this entry; the missing program alone makes it notFound instead of
    // notRegistered.
    write("[Desktop Entry]\nType=Application\nExec=\"/nonexistent/vorquell\"\n");
    EXPECT_EQ(item.status(), LoginItem::Status::notFound);
    // Registering again replaces the broken entry.
    ASSERT_TRUE(item.registerItem(nullptr));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
}

TEST(AutostartLoginItem, ReportsAFolderItCannotWrite)
{
    QTemporaryDir dir;
    // A plain file in the folder's place makes creating the folder fail even for root, which
    // permission bits would not.
    QFile blocker(dir.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    AutostartLoginItem item(dir.filePath("autostart/vorquell.desktop"), "/bin/true");
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

} // namespace
} // namespace vq::platform
