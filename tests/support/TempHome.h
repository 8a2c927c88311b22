#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vq::test {

// Points HOME and the XDG folders at a fresh temporary directory for the life of the object,
// so tests never read or write the user's real folders.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

} // namespace vq::test
