// Bar charts drawn as inline SVG by the program itself: bars of one or more
// stacked series over labels (days, hours, grades), with an optional mark
// per bar (a threshold), a scale with its unit and each axis named. A chart
// also gives its values as a table, so that a printed page carries them.
// Every text is HTML-escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A series whose values come from entries the verification failed is drawn
// and named apart, so that nobody reads it as whole.
enum class SeriesLook { plain, failed };

struct ChartSeries {
    std::string name;              // Windows-1252, for the legend
    std::string color;             // "#rrggbb"
    std::vector<uint64_t> values;  // one per label
    SeriesLook look = SeriesLook::plain;
};

struct BarChart {
    std::string title;   // Windows-1252: the chart's accessible name
    std::string xTitle;  // what the labels are, such as "dia do per\xEDodo"
    std::string yTitle;  // what the scale counts, with its unit, such as "KB"
    std::vector<std::string> labels;
    std::vector<ChartSeries> series;
    uint64_t maximum = 0;        // the top of the scale; 0: the highest bar's
    std::vector<int64_t> marks;  // per label, a value to mark, or -1
    std::string markName;        // what the marks are, such as "m\xEDnimo da mesa"
    uint64_t divisor = 1;        // values are shown divided by it (1024 for KB)
};

std::string barChartSvg(const BarChart& chart);
// The same values as an HTML table: the labels across, a row per series
// (and their total, and the marks, when there are).
std::string barChartTable(const BarChart& chart);
