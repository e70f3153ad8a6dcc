// Formatting the table and its cells.

#include "bench/table.h"

#include "bench/timing.h"

#include <algorithm>
#include <cstdio>

namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence.
size_t characters(const std::string& text)
{
    return size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string line(const std::vector<std::string>& cells, const std::vector<size_t>& widths)
{
    std::string out = "|";
    for (size_t i = 0; i < widths.size(); ++i) {
        const std::string cell = i < cells.size() ? cells[i] : "";
        out += " " + cell + std::string(widths[i] - characters(cell), ' ') + " |";
    }
    return out + "\n";
}

std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Header, separator and rows.
std::string Table::markdown() const
{
    std::vector<size_t> widths(header_.size(), 3);
    auto widen = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], characters(cells[i]));
    };
    widen(header_);
    for (const auto& row : rows_)
        widen(row);
    std::string out = line(header_, widths);
    std::vector<std::string> rule;
    for (size_t width : widths)
        rule.push_back(std::string(width, '-'));
    out += line(rule, widths);
    for (const auto& row : rows_)
        out += line(row, widths);
    return out;
}

// Three significant figures or so: 1234 ms, 24.3 ms, 0.52 ms.
std::string Milliseconds(double ms)
{
    return formatted(ms >= 100 ? "%.0f ms" : ms >= 10 ? "%.1f ms" : "%.2f ms", ms);
}

// Two decimals.
std::string Ratio(double ratio)
{
    return formatted("%.2f ×", ratio);
}

// One decimal, from KiB.
std::string MiB(long kib)
{
    return formatted("%.1f MiB", double(kib) / 1024);
}

// The same with its sign: how much above a baseline.
std::string MiBAbove(long kib)
{
    return formatted("%+.1f MiB", double(kib) / 1024);
}

// The least and the median value.
std::string MinMedian(const std::vector<double>& values, std::string (*format)(double))
{
    return format(MinOf(values)) + " / " + format(MedianOf(values));
}

std::string MedianMost(const std::vector<double>& values, std::string (*format)(double))
{
    const double most = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    return format(MedianOf(values)) + " / " + format(most);
}
