# Outside libraries of the viewer core: QuaZip 0.9 (libquazip5-dev) for zip archives.
# Debian's QuaZip5Config.cmake only wraps these two look-ups (and warns while doing it).
find_path(QUAZIP_INCLUDE_DIR JlCompress.h PATH_SUFFIXES quazip5 REQUIRED)
find_library(QUAZIP_LIBRARY NAMES quazip5 REQUIRED)
target_include_directories(ViewerCore PUBLIC ${QUAZIP_INCLUDE_DIR})
target_link_libraries(ViewerCore PUBLIC ${QUAZIP_LIBRARY})

# OpenSSL's libcrypto (libssl-dev) checks the Ed25519 signature of a downloaded updater.
find_package(OpenSSL REQUIRED)
target_link_libraries(ViewerCore PUBLIC OpenSSL::Crypto)
# Base64 of the 32-byte public key of the updater's signer; empty: no updater is ever replaced.
set(ORV_UPDATER_PUBKEY "" CACHE STRING "Base64 Ed25519 public key that signs downloaded updaters")
if(NOT ORV_UPDATER_PUBKEY MATCHES "^[A-Za-z0-9+/=]*$")
  message(FATAL_ERROR "ORV_UPDATER_PUBKEY must be Base64 text")
endif()
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tool/kvrupdatetool.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "ORV_UPDATER_PUBKEY=\"${ORV_UPDATER_PUBKEY}\"")

# Qt WebEngine and WebChannel show the web pages and give them the bridge object; htmlcxx
# (libhtmlcxx-dev) parses balloon descriptions so their local references can be rewritten.
find_package(Qt5 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
target_link_libraries(ViewerCore PUBLIC Qt5::WebEngineWidgets Qt5::WebChannel)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTMLCXX REQUIRED IMPORTED_TARGET htmlcxx)
target_link_libraries(ViewerCore PRIVATE PkgConfig::HTMLCXX)

# exiv2 0.27 (libexiv2-dev) reads and writes the GPS tags of photos.
find_package(exiv2 CONFIG REQUIRED)
target_link_libraries(ViewerCore PUBLIC exiv2lib)

# QtKeychain (qtkeychain-qt5-dev) keeps remembered passwords in the desktop's secret service.
find_package(Qt5Keychain CONFIG REQUIRED)
target_link_libraries(ViewerCore PUBLIC qt5keychain)

