# Text out of documents and pictures for the file signals: word-processing
# archives through libarchive, recognition through tesseract. Both run in
# tesselwick-media-helper only.
pkg_check_modules(PLATFORM_SIGNALS REQUIRED IMPORTED_TARGET libarchive tesseract lept)
target_link_libraries(tesselwick_platform PUBLIC PkgConfig::PLATFORM_SIGNALS)
