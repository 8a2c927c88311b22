#include "foundation/Localized.h"

#include <QRegularExpression>

namespace vq {

// Placeholder filling only; the table lookup arrives with the localisation tables.
QString localized(const QString& key, const QVariantList& args)
{
    if (args.isEmpty()) {
        return key;
    }
    static const QRegularExpression pattern(QStringLiteral("\\{([0-9]+)\\}"));
    QString result;
    qsizetype last = 0;
    auto it = pattern.globalMatch(key);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(key).mid(last, match.capturedStart() - last);
        bool ok = false;
        const qlonglong index = match.captured(1).toLongLong(&ok);
        if (ok && index < args.size()) {
            result += args.at(index).toString();
        } else {
            result += match.captured(0);
        }
        last = match.capturedEnd();
    }
    result += QStringView(key).mid(last);
    return result;
}

} // namespace vq
