#pragma once
// File names as captions show them: as they are, on one line, in the order they are stored.

#include <QString>

#include <string_view>

// Every character of a UTF-8 name (a byte-order mark at its start included, which Qt's own
// decoding would drop) that would not be seen, or would change how the rest is seen, as
// a visible mark: a line break (LF, CR, NEL, the line and paragraph separators) as "⏎", any
// other control character and every format character (the bidirectional overrides, embeddings
// and isolates, zero-width characters, the byte-order mark) as its code, "<U+202E>", and a
// byte that is no UTF-8 (a name written under another encoding) as its value, "<0xFF>".
QString VisibleName(std::string_view utf8Name);

// The same for a control that would take "&" for an access key: every "&" shows as itself.
QString VisibleNameWithoutAccessKey(std::string_view utf8Name);
