// The SVG samples: shapes and gradients only, no text and nothing outside the document, so that
// every renderer draws them alike.

#include "tools/svg_samples.h"

#include <cstdio>
#include <string>

namespace {

// Always passes four doubles, so a pattern with fewer conversions is padded with zeros, which
// snprintf ignores. A pattern may hold at most four conversions, each for a double; an int or a
// fifth one would be undefined behaviour.
std::string format(const char* pattern, double a, double b, double c, double d)
{
    // Text beyond 255 characters is cut off without notice, so each piece must stay short.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
    return buffer;
}

}  // namespace

std::string FujiSvg(int width, int height)
{
    const double w = width, h = height;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" "
                  "viewBox=\"0 0 %g %g\">\n",
                  w, h, w, h);
    svg += "  <defs>\n"
           "    <linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
           "      <stop offset=\"0\" stop-color=\"#1d2b64\"/>\n"
           "      <stop offset=\"0.6\" stop-color=\"#f8b878\"/>\n"
           "      <stop offset=\"1\" stop-color=\"#fde6c8\"/>\n"
           "    </linearGradient>\n"
           "  </defs>\n";
    svg += format("  <rect width=\"%g\" height=\"%g\" fill=\"url(#sky)\"/>\n", w, h, 0, 0);
    svg += format("  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"#e8503a\"/>\n", w * 0.78, h * 0.28,
                  h * 0.08, 0);
    // The point list stays open over three calls and its closing quote comes with the last, so
    // their order must hold.
    svg += format("  <polygon points=\"%g,%g ", w * 0.15, h * 0.75, 0, 0);
    svg += format("%g,%g %g,%g ", w * 0.44, h * 0.22, w * 0.56, h * 0.22);
    svg += format("%g,%g\" fill=\"#3b4a7a\"/>\n", w * 0.85, h * 0.75, 0, 0);
    svg += format("  <polygon points=\"%g,%g %g,%g ", w * 0.44, h * 0.22, w * 0.56, h * 0.22);
    svg += format("%g,%g %g,%g\" fill=\"#ffffff\"/>\n", w * 0.62, h * 0.32, w * 0.38, h * 0.32);
    svg += format("  <rect y=\"%g\" width=\"%g\" height=\"%g\" fill=\"#1f5f8b\"/>\n", h * 0.75, w,
                  h * 0.25, 0);
    for (int i = 0; i < 8; ++i) {
        const double y = h * (0.8 + 0.025 * i);
        // Each T mirrors the previous control point, so the four quarter-width arcs swing up,
        // down, up, down around y. With h = 1000 the first wave lies at 800 with its control point
        // at 780, and the last at 975.
        svg += format("  <path d=\"M0,%g Q%g,%g %g,", y, w * 0.125, y - h * 0.02, w * 0.25);
        svg += format("%g", y, 0, 0, 0);
        svg += format(" T%g,%g T%g,%g", w * 0.5, y, w * 0.75, y);
        svg += format(" T%g,%g\" fill=\"none\" stroke=\"#cfe8f7\" stroke-width=\"%g\"/>\n", w, y,
                      h * 0.004, 0);
    }
    svg += "</svg>\n";
    return svg;
}
