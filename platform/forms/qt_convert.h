/*
 * Converts colours and text by value in both directions, keeping no state.
 */
#pragma once
// Our colours and UTF-8 texts as Qt takes them.

#include "platform/forms/color.h"

#include <QColor>
#include <QString>

#include <string>
#include <string_view>

inline QColor ToQColor(Color color)
{
    // Red is the lowest byte, so 0x0000FF gives (255, 0, 0).
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline Color ToColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

inline QString ToQString(std::string_view text)
{
    // The length is passed because a view need not end in a null.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}
