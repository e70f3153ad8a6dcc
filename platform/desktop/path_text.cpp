// Whether a path can travel as text to a desktop that takes only UTF-8.

#include <glib.h>

#include "platform/desktop/backend.h"

// GLib's check is strict: no overlong forms, no surrogates, no bytes past U+10FFFF. A NUL
// cannot be part of a path, but a length-bounded check would let one through.
bool IsUtf8Text(std::string_view text)
{
    return text.find('\0') == std::string_view::npos &&
        g_utf8_validate(text.data(), gssize(text.size()), nullptr);
}
