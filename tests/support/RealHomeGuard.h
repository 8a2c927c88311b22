#pragma once

#include <QString>
#include <QStringList>

namespace vq::test {

// Watches the folders the program keeps in the home of whoever runs the tests (its film shelf,
// preferences, login entry, save folders), as they were before a private home replaced HOME.
// One that appears there during a test means the test went around the private home, and the
// run says so by the test's name instead of leaving it in someone's real shelf. Only folders
// that appear count: a program the person runs meanwhile may change the ones they have.
class RealHomeGuard {
public:
    // The folders below the current HOME, XDG_DATA_HOME and XDG_CONFIG_HOME, and below the
    // account's home, which code that asks the account database instead of HOME reaches.
    RealHomeGuard();
    // The folders below the given homes.
    explicit RealHomeGuard(const QStringList& homes);

    // Remembers which of the folders exist now.
    void mark();
    // The folders that exist now but did not at the last mark.
    QStringList created() const;

private:
    QStringList present() const;

    QStringList m_watched;
    QStringList m_marked;
};

} // namespace vq::test
