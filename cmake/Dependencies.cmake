# Every dependency comes from a Debian package (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
# Intel's ISA-L computes CRC-32 several times faster than zlib; zlib's crc32 stands in when the
# library is not installed.
pkg_check_modules(ISAL QUIET IMPORTED_TARGET libisal)

# AGG's FreeType font engine ships as a separate static archive beside libagg.
find_library(AGG_FONT_FREETYPE_LIB NAMES aggfontfreetype_pic aggfontfreetype REQUIRED)
add_library(mirevo_agg INTERFACE)
target_link_libraries(mirevo_agg INTERFACE ${AGG_FONT_FREETYPE_LIB} PkgConfig::AGG Freetype::Freetype)

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(mirevo_httplib INTERFACE)
target_include_directories(mirevo_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(mirevo_httplib INTERFACE Threads::Threads)

if(MIREVO_BENCH)
  find_package(benchmark QUIET)
endif()
