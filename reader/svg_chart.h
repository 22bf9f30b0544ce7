// Bar charts drawn as inline SVG by the program itself: bars of one or more
// stacked series over labels (days, hours, grades), with an optional mark
// per bar (a threshold). Every text is HTML-escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChartSeries {
    std::string name;              // Windows-1252, for the legend
    std::string color;             // "#rrggbb"
    std::vector<uint64_t> values;  // one per label
};

struct BarChart {
    std::string title;  // Windows-1252: the chart's accessible name
    std::vector<std::string> labels;
    std::vector<ChartSeries> series;
    uint64_t maximum = 0;        // the top of the scale; 0: the highest bar
    std::vector<int64_t> marks;  // per label, a value to mark, or -1
    std::string unit;            // after the scale's top value, such as " bytes"
};

std::string barChartSvg(const BarChart& chart);
