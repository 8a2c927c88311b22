#pragma once

#include <QString>
#include <QVariantList>

namespace vq {

// Looks up an interface text by its Simplified-Chinese key in the tables of the user's language
// and fills the placeholders "{0}", "{1}", ... from args. Never fails: a missing translation
// yields the key, a placeholder without an argument stays as written. Callable from any thread.
QString localized(const QString& key, const QVariantList& args = {});

} // namespace vq
