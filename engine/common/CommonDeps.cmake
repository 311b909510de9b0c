# Outside libraries of Common: codecs, GDAL/PROJ, SQLite, libcurl, XML.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GDAL CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(EXPAT REQUIRED)
find_package(PROJ CONFIG REQUIRED)
target_link_libraries(Common PUBLIC GDAL::GDAL PROJ::proj
  PRIVATE JPEG::JPEG PNG::PNG ZLIB::ZLIB SQLite::SQLite3 CURL::libcurl EXPAT::EXPAT)
