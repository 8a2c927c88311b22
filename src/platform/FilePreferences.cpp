/*
 * Keeps preferences in memory and mirrors them to a JSON file. The file is read once at
 * construction; later changes update the map, signal at once, and are written together after a
 * short delay by a separate writer. A file that cannot be understood is renamed out of the way,
 * and if that fails or the file has a higher version, the object stops writing and works from
 * memory alone.
 */
#include "platform/FilePreferences.h"

#include "platform/PreferenceCodec.h"
#include "platform/PreferencesFileWriter.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace vq::platform {

namespace {
const QLatin1String kFormatKey("format");
const QLatin1String kFormatName("vorquell-preferences");
const QLatin1String kVersionKey("version");
const QLatin1String kValuesKey("values");
constexpr int kVersion = 1;

// Runs on the writer's thread.
bool writeFile(const QString& path, const QVariantMap& values)
{
    QJsonObject members;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A value with no JSON encoding is left out and the rest are still written.
        if (const auto json = encodePreferenceValue(it.value())) {
            members.insert(it.key(), *json);
        }
    }
    const QJsonObject root{{kFormatKey, kFormatName}, {kVersionKey, kVersion}, {kValuesKey, members}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the previous preferences intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0
        || !file.commit()) {
        qWarning("preferences: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}
} // namespace

// The writer's function holds its own copy of the path because it runs on another thread. It
// copies m_path, as the parameter has been moved from, so m_path must be declared before m_writer.
FilePreferences::FilePreferences(QString path)
    : m_path(std::move(path)), m_writer(std::make_unique<PreferencesFileWriter>(
                                   [path = m_path](const QVariantMap& values) { return writeFile(path, values); }))
{
    load();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &FilePreferences::flush);
    }
}

FilePreferences::~FilePreferences()
{
    flush();
}

QString FilePreferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/vorquell/preferences.json");
}

void FilePreferences::load()
{
    QFileInfo info(m_path);
    // exists() follows links and is false for a dangling one; the second test keeps such a link
    // from passing as a first start with no file.
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    QFile file;
    QString error;
    if (!openRegularFile(file, m_path, &error)) {
        setAside(error);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || root.value(kFormatKey).toString() != kFormatName || !root.value(kValuesKey).isObject()) {
        setAside(QStringLiteral("not a preferences file"));
        return;
    }
    // A missing or non-numeric version reads as 0 and is accepted.
    if (root.value(kVersionKey).toInt() > kVersion) {
        // Written by a newer build: read nothing and leave it for that build.
        m_writable = false;
        m_problem = PreferencesLoadProblem{PreferencesLoadProblem::Kind::newerVersion, m_path, {}};
        qWarning("preferences: %s was written by a newer version; it is left alone and changes stay in memory",
                 qPrintable(m_path));
        return;
    }
    // Collected apart from m_values so that one undecodable entry rejects the whole file and
    // leaves the defaults, not a partial set.
    QVariantMap values;
    const QJsonObject members = root.value(kValuesKey).toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        const auto value = decodePreferenceValue(it.value());
        if (!value) {
            setAside(QStringLiteral("unreadable value for %1").arg(it.key()));
            return;
        }
        values.insert(it.key(), *value);
    }
    m_values = values;
}

void FilePreferences::setAside(const QString& reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Tries the bare time stamp, then the stamp with -1, -2 and so on up to -99. Only a name
    // already taken leads to another try; a failed rename ends the search.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString target = m_path + QStringLiteral(".unreadable-") + stamp;
        if (attempt > 0) {
            target += QLatin1Char('-') + QString::number(attempt);
        }
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            continue;
        }
        if (QDir().rename(m_path, target)) {
            m_setAsidePath = target;
            m_problem = PreferencesLoadProblem{PreferencesLoadProblem::Kind::setAside, m_path, target};
            qWarning("preferences: %s (%s); moved to %s and started from defaults", qPrintable(m_path),
                     qPrintable(reason), qPrintable(target));
            return;
        }
        break;
    }
    // The unread file is still in place, so writing is turned off to keep it from being
    // overwritten.
    m_writable = false;
    m_problem = PreferencesLoadProblem{PreferencesLoadProblem::Kind::leftUnreadable, m_path, {}};
    qWarning("preferences: %s (%s) could not be moved aside; changes stay in memory", qPrintable(m_path),
             qPrintable(reason));
}

void FilePreferences::changedValues()
{
    // Zero means no write is scheduled. A change made while one is waiting needs no timer of its
    // own, since startWrite() reads the map when it fires; the delay thus counts from the first
    // change.
    if (!m_writable || m_pendingWrite != 0) {
        return;
    }
    // Kept so that flush() cancels on the same clock that issued the handle.
    m_clock = sharedService<Clock>();
    m_pendingWrite = m_clock->after(kWriteDelay, [this] {
        m_pendingWrite = 0;
        startWrite();
    });
}

void FilePreferences::startWrite()
{
    m_writer->post(m_values);
}

bool FilePreferences::flush()
{
    if (!m_writable) {
        return false;
    }
    // A delayed write is brought forward instead of dropped. Without one, the call still waits on
    // the writer for what was posted earlier.
    if (m_pendingWrite != 0) {
        m_clock->cancel(m_pendingWrite);
        m_pendingWrite = 0;
        startWrite();
    }
    return m_writer->wait();
}

void FilePreferences::setValue(const QString& key, const QVariant& value)
{
    const auto normalized = normalizedPreferenceValue(value);
    // A rejected value leaves the stored one untouched and sends no signal.
    if (!normalized) {
        qWarning("preferences: %s: a value of type %s cannot be stored", qPrintable(key), value.typeName());
        return;
    }
    m_values.insert(key, *normalized);
    changedValues();
    Q_EMIT changed(key);
}

void FilePreferences::remove(const QString& key)
{
    // Removing an absent key neither schedules a write nor signals.
    if (m_values.remove(key) > 0) {
        changedValues();
        Q_EMIT changed(key);
    }
}

std::optional<PreferencesLoadProblem> preferencesLoadProblem(const Preferences& preferences)
{
    const auto* file = qobject_cast<const FilePreferences*>(&preferences);
    return file ? file->loadProblem() : std::nullopt;
}

template <>
std::shared_ptr<Preferences> makeDefaultService<Preferences>()
{
    // With fakes on, preferences live in memory and the user's file is not opened.
    if (useFakes()) {
        return std::make_shared<MemoryPreferences>();
    }
    return std::make_shared<FilePreferences>(FilePreferences::defaultPath());
}

} // namespace vq::platform
