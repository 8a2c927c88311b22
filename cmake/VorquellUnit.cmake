# moc's rescan of a target follows its list of sources. Its Ninja rule reruns only when a file
# moc read last time changed, so a header added since the last build would go unseen: when the
# list differs from the one of the last configuration, the rule's stamp goes and moc runs again.
function(vorquell_moc_follows_sources target)
  set(listed ${ARGN})
  list(SORT listed)
  list(JOIN listed "\n" text)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT before STREQUAL "${text}\n")
    file(WRITE ${list_file} "${text}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# One library per unit folder: every .cpp and .h of the folder (and its subfolders) is in it,
# and the folder's parent (src/) is the include root, so headers read "unit/Header.h". The list
# is globbed with CONFIGURE_DEPENDS: each build checks the folders again and reconfigures when a
# file came or went, so a new file needs no edit of a list (and moc sees new headers).
function(vorquell_unit name)
  cmake_parse_arguments(U "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vq_${name} STATIC ${sources})
  vorquell_moc_follows_sources(vq_${name} ${sources})
  target_include_directories(vq_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vq_${name} PUBLIC ${U_PUBLIC_LIBS} PRIVATE ${U_PRIVATE_LIBS})
  target_compile_definitions(vq_${name} PUBLIC QT_NO_KEYWORDS)
  vorquell_pch(vq_${name} units)
  vorquell_unity(vq_${name})
  # The unit's part of the translation tables: i18n/<language>.json becomes ":/i18n/<unit>/<language>.json".
  file(GLOB tables CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/i18n/*.json)
  if(tables)
    qt_add_resources(vq_${name} ${name}_i18n PREFIX /i18n/${name} BASE i18n FILES ${tables})
  endif()
endfunction()

# A GoogleTest binary registered as one ctest test. Tests that draw run on the offscreen platform;
# texts come out in the source language (the keys themselves), so tests compare against them.
function(vorquell_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock vq_testsupport)
  vorquell_pch(${name} tests)
  vorquell_unity(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen;LANGUAGE=zh_CN;LANG=C.UTF-8")
  # Deadlines, not timings: generous enough for a loaded machine.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "unit;${T_LABELS}" TIMEOUT 600)
endfunction()

# A test of a command that has no main of ours (a gallery, a fuzzer, a script): it runs in a
# private home, as the test binaries do (tests/support/PrivateHomeRun.cpp), and fails when it
# created one of the program's folders in the real home. Properties as set_tests_properties.
function(vorquell_private_home_test name)
  cmake_parse_arguments(P "" "" "COMMAND;PROPERTIES" ${ARGN})
  add_test(NAME ${name} COMMAND $<TARGET_FILE:vq_private_home> ${P_COMMAND})
  if(P_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${P_PROPERTIES})
  endif()
endfunction()

# An end-to-end test: a command run under a private X server started by tests/e2e/x-session.
# OPTIONS are passed to the harness (--wm, --clipboard, --pulse, --compositor, --monitors N,
# --monitor-layout "WxH+X+Y ...").
function(vorquell_e2e_test name)
  cmake_parse_arguments(E "" "" "OPTIONS;COMMAND" ${ARGN})
  vorquell_private_home_test(${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/x-session ${E_OPTIONS} -- ${E_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "e2e" TIMEOUT 900
                       ENVIRONMENT "LANGUAGE=en;LANG=C.UTF-8;VORQUELL_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# Adds every direct child folder of the current folder that has a CMakeLists.txt.
function(vorquell_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
