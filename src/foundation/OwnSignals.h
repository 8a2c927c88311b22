#pragma once

#include <QMetaMethod>
#include <QObject>

namespace vq::foundation {

// Ends every connection of the signals T itself declares (not those of its base classes), so a
// view that closes tells nobody anything afterwards while Qt's own connections stay.
template <class T>
void disconnectOwnSignals(T& object)
{
    const QMetaObject& meta = T::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            QObject::disconnect(&object, method, nullptr, QMetaMethod());
        }
    }
}

} // namespace vq::foundation
