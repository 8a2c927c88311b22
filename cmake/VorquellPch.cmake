# Precompiled headers. Without debug information, parsing the Qt, standard and GoogleTest headers
# is most of a file's compile time, so they are parsed once for the whole build: one header for
# the unit libraries and one for the test binaries, each compiled by a small donor target and
# reused by every target of its kind (REUSE_FROM). A file compiled with other flags than its donor
# would silently parse the headers again: -Winvalid-pch names it, and -Werror (CI) stops the
# build there. Off until a whole build with them is green: `make build PCH=ON WERROR=ON`.
option(VORQUELL_PCH "Precompile the headers most files include" OFF)

# The headers of the most files, by their short names as the files include them.
set(VORQUELL_PCH_HEADERS
    <algorithm> <cmath> <cstring> <functional> <memory> <optional> <utility> <vector>
    <QApplication> <QByteArray> <QColor> <QCoreApplication> <QDir> <QFile> <QFileInfo>
    <QGuiApplication> <QHash> <QImage> <QKeyEvent> <QList> <QMouseEvent> <QObject> <QPainter>
    <QPainterPath> <QPointer> <QPointF> <QRectF> <QSizeF> <QString> <QStringList> <QThreadPool>
    <QTimer> <QUrl> <QUuid> <QWidget> <QWindow>)

set(VORQUELL_PCH_DONOR ${CMAKE_CURRENT_LIST_DIR}/pch/Donor.cpp)
if(VORQUELL_PCH)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  # Some pkg-config libraries (PulseAudio's) define _REENTRANT for their users, which glibc's
  # headers read: every C++ file defines it, so that all agree with the precompiled headers. It
  # only declares glibc's reentrant variants of a few old functions.
  add_compile_definitions($<$<COMPILE_LANGUAGE:CXX>:_REENTRANT>)
endif()

# vorquell_pch(TARGET units|tests): TARGET's C++ files start from the precompiled headers of its
# kind. The donor of a kind is made with its first user, built as the units or the tests are:
# position-independent, Qt without its keywords, GoogleTest for the tests.
function(vorquell_pch target kind)
  if(NOT VORQUELL_PCH)
    return()
  endif()
  set(donor vq_pch_${kind})
  if(NOT TARGET ${donor})
    set(headers ${VORQUELL_PCH_HEADERS})
    set(libs Qt6::Widgets)
    if(kind STREQUAL "tests")
      list(APPEND headers <gtest/gtest.h>)
      list(APPEND libs GTest::gtest)
    endif()
    add_library(${donor} STATIC ${VORQUELL_PCH_DONOR})
    target_link_libraries(${donor} PRIVATE ${libs})
    target_compile_definitions(${donor} PRIVATE QT_NO_KEYWORDS)
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
