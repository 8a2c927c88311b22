# Precompiled headers: the Qt and standard headers nearly every file includes (and GoogleTest for
# the tests) are compiled once per kind of target and reused by every target of that kind. There
# are two kinds because a header compiled for a library (-fPIC) does not serve a program (-fPIE).
# VORQUELL_PCH=OFF builds without them.
set(VORQUELL_PCH_HEADERS
    <algorithm> <cmath> <functional> <memory> <optional> <vector>
    <QtCore/QByteArray> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
    <QtCore/QPointer> <QtCore/QRectF> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtGui/QColor> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter>
    <QtGui/QPainterPath> <QtWidgets/QApplication> <QtWidgets/QWidget>)

if(VORQUELL_PCH)
  # A library's files, built as the units are: position-independent, Qt without its keywords.
  add_library(vq_pch_library OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)
  target_link_libraries(vq_pch_library PRIVATE Qt6::Widgets)
  target_compile_definitions(vq_pch_library PRIVATE QT_NO_KEYWORDS)
  target_precompile_headers(vq_pch_library PRIVATE ${VORQUELL_PCH_HEADERS})
endif()

# vorquell_pch_for(TARGET library|test): TARGET reuses the precompiled headers of its kind.
function(vorquell_pch_for target kind)
  if(NOT VORQUELL_PCH)
    return()
  endif()
  if(kind STREQUAL "test" AND NOT TARGET vq_pch_test)
    add_executable(vq_pch_test ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
    target_link_libraries(vq_pch_test PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_compile_definitions(vq_pch_test PRIVATE QT_NO_KEYWORDS)
    target_precompile_headers(vq_pch_test PRIVATE ${VORQUELL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM vq_pch_${kind})
endfunction()
