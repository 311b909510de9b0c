# Outside libraries of the viewer core: QuaZip 0.9 (libquazip5-dev) for zip archives.
# Debian's QuaZip5Config.cmake only wraps these two look-ups (and warns while doing it).
find_path(QUAZIP_INCLUDE_DIR JlCompress.h PATH_SUFFIXES quazip5 REQUIRED)
find_library(QUAZIP_LIBRARY NAMES quazip5 REQUIRED)
target_include_directories(ViewerCore PUBLIC ${QUAZIP_INCLUDE_DIR})
target_link_libraries(ViewerCore PUBLIC ${QUAZIP_LIBRARY})
