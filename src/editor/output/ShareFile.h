#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUuid>

namespace vq::editor {

// The folder of the files handed to other programs for sharing: "Vorquell-Share" in the private
// per-user temporary folder, created 0700. Throws PirkError when it cannot be had.
QString shareFolder();

// "Vorquell_<yyyyMMdd_HHmmss>_<first four hex digits of id, upper case>.png".
QString shareFileName(const QDateTime& now, const QUuid& id);

// Writes image as a new PNG share file (atomically, 0600) and returns its path. previous, when
// given, is deleted first (a failure to delete is only logged). Throws PirkError
// ("无法准备分享图片，请重试") when the folder, the encoding or the write fails.
QString writeShareFile(const QImage& image, const QString& previous);

// Removes share files older than maxAgeSeconds; returns how many went. Any thread.
int purgeStaleShareFiles(qint64 maxAgeSeconds = 3600);

} // namespace vq::editor
