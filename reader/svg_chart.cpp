#include "reader/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reader/html_text.h"

namespace {

constexpr int width = 720, height = 270;  // with the legend's first row
constexpr int legendRowHeight = 14;
constexpr int left = 76, right = 12, top = 22, bottom = 64;
constexpr int plotWidth = width - left - right, plotHeight = height - top - bottom;
// Labels under the bars: at most this many, evenly spread.
constexpr size_t labelsShown = 16;
// A bar at least this wide carries its value above it.
constexpr double valueSlotWidth = 22;
// The table gives the labels across, this many to a row, so that it stays
// about as wide as the chart.
constexpr size_t tableLabelsPerRow = 12;
const char failedStroke[] = "#000";
const char markStyle[] = "stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"5 3\"";

std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A value in the chart's unit: whole when it is, else with one decimal
// (a comma, as the page's language writes it).
std::string shownValue(double value) {
    char text[32];
    const double whole = static_cast<double>(static_cast<uint64_t>(value + 0.5));
    if (value - whole < 0.05 && whole - value < 0.05)
        std::snprintf(text, sizeof text, "%.0f", whole);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    std::string shown = text;
    for (char& c : shown)
        if (c == '.') c = ',';
    return shown;
}

double inUnit(const BarChart& chart, uint64_t value) {
    return static_cast<double>(value) / static_cast<double>(chart.divisor ? chart.divisor : 1);
}

uint64_t stackHeight(const BarChart& chart, size_t at) {
    uint64_t total = 0;
    // A series may hold fewer values than there are labels; what is missing counts as zero, here
    // and in bars.
    for (const ChartSeries& series : chart.series)
        if (at < series.values.size()) total += series.values[at];
    return total;
}

// The scale: a round step (1, 2 or 5 times a power of ten, in the chart's
// unit) and a top that is a whole number of steps, at most five.
struct Scale {
    double step = 1, top = 1;  // in the chart's unit
    uint64_t raw = 1;          // the top in the values' own unit
};

Scale scaleOf(const BarChart& chart) {
    uint64_t highest = chart.maximum;
    if (highest == 0)
        for (size_t at = 0; at < chart.labels.size(); ++at)
            if (stackHeight(chart, at) > highest) highest = stackHeight(chart, at);
    const double most = inUnit(chart, highest ? highest : 1);
    const double divisor = static_cast<double>(chart.divisor ? chart.divisor : 1);
    for (double power = chart.divisor > 1 ? 0.1 : 1;; power *= 10)
        for (double factor : {1.0, 2.0, 5.0}) {
            const double steps = std::ceil(most / (factor * power));
            if (steps > 5) continue;
            Scale scale;
            scale.step = factor * power;
            scale.top = scale.step * steps;
            scale.raw = static_cast<uint64_t>(std::ceil(scale.top * divisor));
            return scale;
        }
}

double yOf(uint64_t value, const Scale& scale) {
    return top + plotHeight -
           static_cast<double>(value) * plotHeight / static_cast<double>(scale.raw);
}

std::string rect(double x, double y, double w, double h, const ChartSeries& series,
                 const std::string& tip) {
    std::string svg = "<rect x=\"" + decimal(x) + "\" y=\"" + decimal(y) + "\" width=\"" +
                      decimal(w) + "\" height=\"" + decimal(h) + "\" fill=\"" + series.color + "\"";
    if (series.look == SeriesLook::failed)
        svg += std::string(" stroke=\"") + failedStroke + "\" stroke-dasharray=\"3 2\"";
    return svg + "><title>" + htmlText(tip) + "</title></rect>";
}

std::string line(double x1, double y1, double x2, double y2, const char* style) {
    return "<line x1=\"" + decimal(x1) + "\" y1=\"" + decimal(y1) + "\" x2=\"" + decimal(x2) +
           "\" y2=\"" + decimal(y2) + "\" " + style + "/>";
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
// put before a temporary string once this is inlined.
std::string text(double x, double y, const char* anchor, const std::string& words,
                 const char* extra = "") {
    std::string svg = "<text x=\"";
    svg += decimal(x);
    svg += "\" y=\"";
    svg += decimal(y);
    svg += "\" text-anchor=\"";
    svg += anchor;
    svg += "\"";
    svg += extra;
    svg += ">";
    svg += htmlText(words);
    return svg + "</text>";
}

// The scale's steps with their values and grid lines, the axes and their names.
std::string axes(const BarChart& chart, const Scale& scale) {
    std::string svg;
    const int steps = static_cast<int>(scale.top / scale.step + 0.5);
    for (int at = 0; at <= steps; ++at) {
        const double y = top + plotHeight - plotHeight * at / static_cast<double>(steps);
        if (at > 0) svg += line(left, y, left + plotWidth, y, "stroke=\"#ddd\"");
        svg += text(left - 6, y + 4, "end", shownValue(scale.step * at));
    }
    svg += line(left, top, left, top + plotHeight, "stroke=\"#444\"");
    svg += line(left, top + plotHeight, left + plotWidth, top + plotHeight, "stroke=\"#444\"");
    const double middle = top + plotHeight / 2.0;
    svg += text(14, middle, "middle", chart.yTitle,
                (" transform=\"rotate(-90 14 " + decimal(middle) + ")\"").c_str());
    svg += text(left + plotWidth / 2.0, top + plotHeight + 30, "middle", chart.xTitle,
                " font-style=\"italic\"");
    return svg;
}

std::string mark(const BarChart& chart, size_t at, double x, double slot, const Scale& scale) {
    if (at >= chart.marks.size() || chart.marks[at] < 0) return "";
    const uint64_t value = static_cast<uint64_t>(chart.marks[at]);
    const double y = yOf(value, scale);
    return line(x, y, x + slot, y, markStyle) +
           text(x + slot - 2, y - 4, "end", chart.markName + " " + shownValue(inUnit(chart, value)),
                // A white edge keeps it legible over a bar.
                " font-weight=\"bold\" stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\"");
}

std::string bars(const BarChart& chart, const Scale& scale) {
    std::string svg;
    const size_t count = chart.labels.size();
    const double slot = static_cast<double>(plotWidth) / static_cast<double>(count ? count : 1);
    const double gap = slot > 6 ? slot * 0.15 : 0;
    const size_t every = (count + labelsShown - 1) / labelsShown;
    for (size_t at = 0; at < count; ++at) {
        const double x = left + slot * static_cast<double>(at) + gap / 2;
        uint64_t below = 0;
        for (const ChartSeries& series : chart.series) {
            const uint64_t value = at < series.values.size() ? series.values[at] : 0;
            if (value == 0) continue;
            const double y = yOf(below + value, scale);
            svg += rect(x, y, slot - gap, yOf(below, scale) - y, series,
                        chart.labels[at] + ": " + series.name + " " +
                            shownValue(inUnit(chart, value)) + " " + chart.yTitle);
            below += value;
        }
        if (slot >= valueSlotWidth)
            svg += text(x + (slot - gap) / 2, yOf(below, scale) - 3, "middle",
                        shownValue(inUnit(chart, below)));
        svg += mark(chart, at, x - gap / 2, slot, scale);
        if (at % every == 0)
            svg += text(x + (slot - gap) / 2, top + plotHeight + 14, "middle", chart.labels[at]);
    }
    return svg;
}

// The legend below the axes' names, an item after another, on as many rows
// as they take; rows counts them.
std::string legend(const BarChart& chart, int* rows) {
    std::string svg;
    double x = left;
    int y = height - 14;
    *rows = 1;
    auto place = [&](size_t characters) {
        const double room = 24 + 6.5 * static_cast<double>(characters);
        if (x > left && x + room > width - right) {
            x = left;
            y += legendRowHeight;
            ++*rows;
        }
        const double at = x;
        x += room;
        return at;
    };
    for (const ChartSeries& series : chart.series) {
        const double at = place(series.name.size());
        svg += rect(at, y, 10, 10, series, series.name);
        svg += text(at + 14, y + 9, "start", series.name);
    }
    if (!chart.marks.empty()) {
        const double at = place(chart.markName.size());
        svg += line(at, y + 5, at + 18, y + 5, markStyle);
        svg += text(at + 22, y + 9, "start", chart.markName);
    }
    return svg;
}

void cell(std::string& html, const char* tag, const std::string& words) {
    html += std::string("<") + tag + ">" + htmlText(words) + "</" + tag + ">";
}

void numberCell(std::string& html, const std::string& value) {
    html += "<td class=\"n\">" + value + "</td>";
}

// One row of the table: its name, then a value per label from first to end.
template <typename ValueAt>
void valuesRow(std::string& html, const std::string& name, size_t first, size_t end,
               ValueAt valueAt) {
    html += "<tr>";
    cell(html, "th", name);
    for (size_t at = first; at < end; ++at) numberCell(html, valueAt(at));
    html += "</tr>";
}

void tableRows(std::string& html, const BarChart& chart, size_t first, size_t end) {
    html += "<tr>";
    cell(html, "th", chart.xTitle);
    for (size_t at = first; at < end; ++at) cell(html, "th", chart.labels[at]);
    html += "</tr>";
    for (const ChartSeries& series : chart.series)
        valuesRow(html, series.name, first, end, [&](size_t at) {
            return shownValue(inUnit(chart, at < series.values.size() ? series.values[at] : 0));
        });
    if (chart.series.size() > 1)
        valuesRow(html, "total", first, end,
                  [&](size_t at) { return shownValue(inUnit(chart, stackHeight(chart, at))); });
    if (!chart.marks.empty())
        valuesRow(html, chart.markName, first, end, [&](size_t at) {
            return at < chart.marks.size() && chart.marks[at] >= 0
                       ? shownValue(inUnit(chart, static_cast<uint64_t>(chart.marks[at])))
                       : std::string("desconhecido");
        });
}

}  // namespace

// Inline SVG in an HTML page takes its namespace from the page: no xmlns,
// which would be the one address the page holds.
std::string barChartSvg(const BarChart& chart) {
    const Scale scale = scaleOf(chart);
    int rows = 1;
    const std::string key = legend(chart, &rows);
    return "<svg class=\"grafico\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height + (rows - 1) * legendRowHeight) + "\" role=\"img\" aria-label=\"" +
           htmlText(chart.title) + "\">" + axes(chart, scale) + bars(chart, scale) + key + "</svg>";
}

std::string barChartTable(const BarChart& chart) {
    std::string html = "<table class=\"valores\"><caption>";
    html += htmlText(
        "Valores do gr\xE1"
        "fico (" +
        chart.yTitle + ")");
    html += "</caption>";
    for (size_t first = 0; first < chart.labels.size(); first += tableLabelsPerRow)
        tableRows(html, chart, first, std::min(chart.labels.size(), first + tableLabelsPerRow));
    return html + "</table>";
}
