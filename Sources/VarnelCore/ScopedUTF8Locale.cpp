#include "VarnelCore/ScopedUTF8Locale.h"

namespace varnel {
namespace {

locale_t utf8Locale() {
    // Made once and kept: a locale in use by a thread must not be freed.
    static locale_t locale = [] {
        locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made ? made : ::newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    }();
    return locale;
}

}  // namespace

ScopedUTF8Locale::ScopedUTF8Locale() {
    if (locale_t locale = utf8Locale()) previous_ = ::uselocale(locale);
}

ScopedUTF8Locale::~ScopedUTF8Locale() {
    if (previous_) ::uselocale(previous_);
}

}  // namespace varnel
