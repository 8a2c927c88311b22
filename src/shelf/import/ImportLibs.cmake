# What the content intake links: the network for web images, PDF reading, FFmpeg for video
# posters and libheif for HEIC pictures.
find_package(Qt6 REQUIRED COMPONENTS Network Pdf)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VQ_INTAKE REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil libswscale libheif)
target_link_libraries(vq_shelf PUBLIC Qt6::Network Qt6::Pdf PRIVATE PkgConfig::VQ_INTAKE)
target_link_libraries(vq_shelf PUBLIC vq_skin)
