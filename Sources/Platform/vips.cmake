# Image headers (pixel sizes) through libvips. Public so that tests can write
# image fixtures with it.
pkg_check_modules(PLATFORM_VIPS REQUIRED IMPORTED_TARGET vips)
target_link_libraries(tesselwick_platform PUBLIC PkgConfig::PLATFORM_VIPS)
