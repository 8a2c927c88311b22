/*
 * Turns a path into a display name: "/a/b:c/" skips the trailing slash and gives "b-c"; "/" gives
 * the fallback.
 */
#include "shelf/store/FilePosterOutput.h"

namespace vq::shelf::poster {

QString displayName(const QString& path, const QString& fallback)
{
    QString name = path.section(u'/', -1, -1, QString::SectionSkipEmpty).trimmed();
    name.replace(u'/', u'-').replace(u':', u'-');
    if (name.isEmpty() || name == u"." || name == u"..") {
        return fallback;
    }
    return name;
}

} // namespace vq::shelf::poster
