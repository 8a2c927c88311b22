# Precompiled headers: the Qt and standard headers nearly every file includes (and GoogleTest for
# the tests) are compiled once per unit library and test program instead of once per file. Each
# target compiles its own: a header compiled with another target's definitions (_REENTRANT from a
# pkg-config library, -fPIC against -fPIE) would not be used. VORQUELL_PCH=OFF builds without them.
set(VORQUELL_PCH_HEADERS
    <algorithm> <cmath> <functional> <memory> <optional> <vector>
    <QtCore/QByteArray> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
    <QtCore/QPointer> <QtCore/QRectF> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtGui/QColor> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter>
    <QtGui/QPainterPath> <QtWidgets/QApplication> <QtWidgets/QWidget>)

# vorquell_pch_for(TARGET library|test): TARGET's files start from the precompiled headers.
function(vorquell_pch_for target kind)
  if(NOT VORQUELL_PCH)
    return()
  endif()
  set(headers ${VORQUELL_PCH_HEADERS})
  if(kind STREQUAL "test")
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
