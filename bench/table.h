#pragma once
// The one table the benchmark prints, in Markdown so that it goes into the README as it is.

#include <string>
#include <vector>

class Table {
public:
    explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
    void addRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    // Columns padded to their widest cell (counted in characters, not bytes).
    std::string markdown() const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// "24.3 ms", "1.27 ×", "+3.1 MiB": the forms the cells use.
std::string Milliseconds(double ms);
std::string Ratio(double ratio);
std::string MiB(long kib);
std::string MiBAbove(long kib);

// "min / median" of a series in one of the forms above, as the tables give it.
std::string MinMedian(const std::vector<double>& values, std::string (*format)(double));
// "median / most", for the figures whose goal bounds every round.
std::string MedianMost(const std::vector<double>& values, std::string (*format)(double));
