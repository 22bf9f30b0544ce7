/*
 * Draws a stacked bar chart as one string of SVG. barChartSvg picks the scale once and hands the
 * same number to the axis and the bars, so the printed top value and the bar heights agree; yOf
 * turns values into positions on that scale. Titles, names, labels and the unit go through
 * htmlText on their way out, while colours go in as they stand.
 */
#include "reader/svg_chart.h"

#include <cstdio>

#include "reader/html_text.h"

namespace {

constexpr int width = 720, height = 220;
constexpr int left = 64, right = 8, top = 12, bottom = 44;
// The margins leave a plot 720 - 64 - 8 = 648 wide and 220 - 12 - 44 = 164 high, in viewBox units.
constexpr int plotWidth = width - left - right, plotHeight = height - top - bottom;
// Labels under the bars: at most this many, evenly spread.
constexpr size_t labelsShown = 16;

std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

uint64_t stackHeight(const BarChart& chart, size_t at) {
    uint64_t total = 0;
    // A series may hold fewer values than there are labels; what is missing counts as zero, here
    // and in bars.
    for (const ChartSeries& series : chart.series)
        if (at < series.values.size()) total += series.values[at];
    return total;
}

uint64_t scaleTop(const BarChart& chart) {
    uint64_t highest = chart.maximum;
    // The stacks are measured only when the caller gave no maximum. The result is at least 1,
    // because yOf divides by it.
    if (highest == 0)
        for (size_t at = 0; at < chart.labels.size(); ++at)
            if (stackHeight(chart, at) > highest) highest = stackHeight(chart, at);
    return highest == 0 ? 1 : highest;
}

// SVG's y grows downwards, so zero sits at the plot's foot, 12 + 164 = 176, and a value equal to
// the scale at its top, 12.
double yOf(uint64_t value, uint64_t scale) {
    return top + plotHeight - static_cast<double>(value) * plotHeight / static_cast<double>(scale);
}

std::string rect(double x, double y, double w, double h, const std::string& color,
                 const std::string& tip) {
    return "<rect x=\"" + decimal(x) + "\" y=\"" + decimal(y) + "\" width=\"" + decimal(w) +
           "\" height=\"" + decimal(h) + "\" fill=\"" + color + "\"><title>" + htmlText(tip) +
           "</title></rect>";
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
// put before a temporary string once this is inlined.
std::string text(double x, double y, const char* anchor, const std::string& words) {
    std::string svg = "<text x=\"";
    svg += decimal(x);
    svg += "\" y=\"";
    svg += decimal(y);
    svg += "\" text-anchor=\"";
    svg += anchor;
    svg += "\">";
    svg += htmlText(words);
    return svg + "</text>";
}

std::string axes(const BarChart& chart, uint64_t scale) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#444\"/>", left,
                  top + plotHeight, left + plotWidth, top + plotHeight);
    std::string svg = line;
    svg += text(left - 4, top + 10, "end", std::to_string(scale) + chart.unit);
    svg += text(left - 4, top + plotHeight, "end", "0");
    return svg;
}

std::string bars(const BarChart& chart, uint64_t scale) {
    std::string svg;
    const size_t count = chart.labels.size();
    const double slot = static_cast<double>(plotWidth) / static_cast<double>(count ? count : 1);
    const double gap = slot > 6 ? slot * 0.15 : 0;
    // Rounded up so that at most labelsShown labels appear: 31 bars give (31 + 15) / 16 = 2, so
    // every second bar is labelled, 16 of them. Without bars it is 0, but then the loop that
    // divides by it doesn't run.
    const size_t every = (count + labelsShown - 1) / labelsShown;
    for (size_t at = 0; at < count; ++at) {
        const double x = left + slot * static_cast<double>(at) + gap / 2;
        // The height already stacked in this bar. The next series starts there, so the first one
        // lies at the foot.
        uint64_t below = 0;
        for (const ChartSeries& series : chart.series) {
            const uint64_t value = at < series.values.size() ? series.values[at] : 0;
            if (value == 0) continue;
            const double y = yOf(below + value, scale);
            svg += rect(x, y, slot - gap, yOf(below, scale) - y, series.color,
                        chart.labels[at] + ": " + series.name + " " + std::to_string(value));
            below += value;
        }
        // Marks may be fewer than the labels. A negative one draws nothing, which also keeps the
        // cast to unsigned from wrapping. The line spans the whole slot, gap included.
        if (at < chart.marks.size() && chart.marks[at] >= 0) {
            const double y = yOf(static_cast<uint64_t>(chart.marks[at]), scale);
            svg += "<line x1=\"" + decimal(x - gap / 2) + "\" y1=\"" + decimal(y) + "\" x2=\"" +
                   decimal(x + slot - gap / 2) + "\" y2=\"" + decimal(y) +
                   "\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/>";
        }
        if (at % every == 0)
            svg += text(x + (slot - gap) / 2, top + plotHeight + 14, "middle", chart.labels[at]);
    }
    return svg;
}

std::string legend(const BarChart& chart) {
    std::string svg;
    double x = left;
    for (const ChartSeries& series : chart.series) {
        svg += "<rect x=\"" + decimal(x) + "\" y=\"" + std::to_string(height - 14) +
               "\" width=\"10\" height=\"10\" fill=\"" + series.color + "\"/>";
        svg += "<text x=\"" + decimal(x + 14) + "\" y=\"" + std::to_string(height - 5) + "\">" +
               htmlText(series.name) + "</text>";
        // The text's width is estimated at 7 units a byte, one byte being one character in
        // Windows-1252: a name of ten characters moves the next box 94 units on.
        x += 24 + 7.0 * static_cast<double>(series.name.size());
    }
    return svg;
}

}  // namespace

// Inline SVG in an HTML page takes its namespace from the page: no xmlns,
// which would be the one address the page holds.
std::string barChartSvg(const BarChart& chart) {
    const uint64_t scale = scaleTop(chart);
    return "<svg class=\"grafico\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\" role=\"img\" aria-label=\"" + htmlText(chart.title) +
           "\">" + axes(chart, scale) + bars(chart, scale) + legend(chart) + "</svg>";
}
