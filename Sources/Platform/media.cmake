# Decoders of file contents (thumbnails, PDF pages, video frames). They run in
# tesselwick-media-helper, never in the app's own process.
pkg_check_modules(PLATFORM_MEDIA REQUIRED IMPORTED_TARGET
  poppler-glib cairo libavformat libavcodec libswscale libavutil)
target_link_libraries(tesselwick_platform PUBLIC PkgConfig::PLATFORM_MEDIA)
