# What the content intake links: the network for web images, PDF reading, FFmpeg for video
# posters and libheif for HEIC pictures.
find_package(Qt6 REQUIRED COMPONENTS Network Pdf)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VQ_INTAKE REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil libswscale libheif)
# Loaded when a video, HEIC picture or PDF first comes in (cmake/LazyLibraries.cmake).
vorquell_lazy_libraries(vq_shelf_intake PkgConfig::VQ_INTAKE)
vorquell_lazy_libraries(vq_shelf_pdf Qt6::Pdf)
target_link_libraries(vq_shelf PUBLIC Qt6::Network vq_shelf_pdf PRIVATE vq_shelf_intake)
target_link_libraries(vq_shelf PUBLIC vq_skin)

# Outside PDFs are opened and rendered in a short-lived helper process, so a document that makes
# the reader spin, crash or allocate without end costs a killed child, not a stuck worker. It
# links only Qt and is built beside the program (src/app), where the reader looks for it first;
# a program run from inside the build tree may also take it from there.
set(pdf_helper_dir ${PROJECT_BINARY_DIR}/src/app)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/pdf_render_main.cpp
     CONTENT "#include \"shelf/import/PdfRenderHelper.h\"\nint main(int argc, char** argv) { return vq::shelf::runPdfRenderHelper(argc, argv); }\n")
add_executable(vorquell-pdf-render ${CMAKE_CURRENT_BINARY_DIR}/pdf_render_main.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/import/PdfRenderHelper.cpp ${CMAKE_CURRENT_SOURCE_DIR}/import/PdfRaster.cpp)
target_include_directories(vorquell-pdf-render PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vorquell-pdf-render PRIVATE Qt6::Gui Qt6::Pdf)
set_target_properties(vorquell-pdf-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${pdf_helper_dir})
# Installed, the helper is no command of its own: it goes to libexec, and the program finds it
# there by the path from its own folder (bin).
include(GNUInstallDirs)
set(pdf_helper_install_dir ${CMAKE_INSTALL_LIBEXECDIR}/vorquell)
install(TARGETS vorquell-pdf-render RUNTIME DESTINATION ${pdf_helper_install_dir})
file(RELATIVE_PATH pdf_helper_from_program ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/vorquell/vorquell-pdf-render)
set(VQ_PDF_HELPER_FROM_PROGRAM ${pdf_helper_from_program} CACHE INTERNAL "The helper's path from the installed program's folder")
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/import/PdfReader.cpp PROPERTIES COMPILE_DEFINITIONS
  "VQ_BUILD_TREE=\"${PROJECT_BINARY_DIR}\";VQ_BUILD_TREE_PDF_HELPER=\"${pdf_helper_dir}/vorquell-pdf-render\";VQ_INSTALLED_PDF_HELPER=\"${pdf_helper_from_program}\"")
