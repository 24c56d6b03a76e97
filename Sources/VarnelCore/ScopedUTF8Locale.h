#pragma once

#include <locale.h>

namespace varnel {

// Switches the calling thread to a UTF-8 character set while it lives.
// libarchive converts entry names through the current locale, and in the
// "C" locale a non-ASCII name fails to convert (pax writing even crashes),
// so archive work runs under this whatever the process locale is.
class ScopedUTF8Locale {
public:
    ScopedUTF8Locale();
    ~ScopedUTF8Locale();
    ScopedUTF8Locale(const ScopedUTF8Locale&) = delete;
    ScopedUTF8Locale& operator=(const ScopedUTF8Locale&) = delete;

private:
    locale_t previous_ = nullptr;
};

}  // namespace varnel
