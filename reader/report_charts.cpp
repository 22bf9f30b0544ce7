/*
 * Turns parts of a BundleSummary into bar charts as SVG text. Each function fills a BarChart with
 * labels and one or more series and passes it to barChartSvg. Values are matched to labels by
 * position, so both must be pushed in the same order and number.
 */
#include "reader/report_charts.h"

#include "reader/summary_text.h"
#include "reader/svg_chart.h"

namespace {

// Pending, confirmed, undone or failed, in progress.
const char* const classColors[transactionClassCount] = {"#e0a030", "#3c9a48", "#c8372d", "#3f7fbf"};
// Given out in the order of the components; the ninth starts again at the first colour.
const char* const componentColors[] = {"#3f7fbf", "#e0a030", "#7a4fa0", "#3c9a48",
                                       "#c8372d", "#2a9d9d", "#8c6d31", "#666666"};

// One label per day from the period's first, cut to the first five characters of the day's text.
// The per-day vectors drawn over these labels need one element for each of those days.
std::vector<std::string> periodLabels(const BundleSummary& summary) {
    std::vector<std::string> labels;
    for (uint32_t at = 0; at < summary.period.days(); ++at)
        labels.push_back(readerDayText(summary.period.first + at).substr(0, 5));
    return labels;
}

}  // namespace

std::string transactionsPerDayChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title =
        "Transa\xE7\xF5"
        "es por dia do per\xEDodo, por resultado";
    chart.labels = periodLabels(summary);
    // One series per class over all days: kind picks the name, the colour and the column of each
    // day's counts, so the three must share one order.
    for (int kind = 0; kind < transactionClassCount; ++kind) {
        ChartSeries series{transactionClassName(kind), classColors[kind], {}};
        for (const auto& day : summary.transactions.perDay)
            series.values.push_back(day[static_cast<size_t>(kind)]);
        chart.series.push_back(std::move(series));
    }
    return barChartSvg(chart);
}

std::string transactionsPerHourChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title =
        "Transa\xE7\xF5"
        "es por hora do dia";
    ChartSeries series{
        "transa\xE7\xF5"
        "es",
        "#3f7fbf",
        {}};
    // Hours are padded to two digits: 9 gives "09h", 10 gives "10h".
    for (int hour = 0; hour < 24; ++hour) {
        chart.labels.push_back(std::string(hour < 10 ? "0" : "") + std::to_string(hour) + "h");
        series.values.push_back(summary.transactions.perHour[hour]);
    }
    chart.series.push_back(std::move(series));
    return barChartSvg(chart);
}

std::string logBytesPerDayChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title = "Bytes de log por dia do per\xEDodo, por componente";
    chart.labels = periodLabels(summary);
    chart.unit = " bytes";
    size_t color = 0;
    for (const ComponentLogs& component : summary.logs) {
        ChartSeries series{
            component.kind + " (" + component.package + ")", componentColors[color++ % 8], {}};
        for (const LogDay& day : component.perDay) series.values.push_back(day.bytes);
        chart.series.push_back(std::move(series));
    }
    return barChartSvg(chart);
}

// Meant for a benchmark that was read: the grades are cast to unsigned, and a negative one would
// turn into a huge bar.
std::string benchmarkGradesChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title = "Notas do BenchMark, de 1 a 10, com o m\xEDnimo da mesa tracejado";
    // The scale is set to the highest grade instead of following the tallest bar.
    chart.maximum = 10;
    ChartSeries series{"nota", "#3f7fbf", {}};
    for (int kind = 0; kind < 3; ++kind) {
        chart.labels.push_back(gradeName(kind));
        series.values.push_back(static_cast<uint64_t>(summary.benchmark.grades[kind]));
        // A mark is pushed even when the desk has no limit, as -1, so that marks stay aligned with
        // the labels.
        const DeskLimit& limit = summary.limits.grades[kind];
        chart.marks.push_back(limit.known ? limit.value : -1);
    }
    chart.series.push_back(std::move(series));
    return barChartSvg(chart);
}
