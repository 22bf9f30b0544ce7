/*
 * Turns a bundle's summary into BarChart values, to be drawn elsewhere. Each chart function fills
 * the titles, labels and series from the summary, which it leaves unchanged. In the charts by day,
 * position 0 is the period's first day in the labels and in the values alike, so the two must stay
 * in step. Texts are Windows-1252, with accents as hex escapes.
 */
#include "reader/report_charts.h"

#include "reader/summary_text.h"

namespace {

// Pending, confirmed, undone or failed, in progress.
const char* const classColors[transactionClassCount] = {"#e0a030", "#3c9a48", "#c8372d", "#3f7fbf"};
// Taken in turn by logBytesPerDayChart, whose % 8 must match the number of colours here; a ninth
// component gets the first colour again.
const char* const componentColors[] = {"#3f7fbf", "#e0a030", "#7a4fa0", "#3c9a48",
                                       "#2a9d9d", "#8c6d31", "#666666", "#b05f9e"};
const char failedColor[] = "#8a1f17";
// Split in two because a hex escape takes in all hex digits that follow it: the e of "es" would
// become part of \xF5.
const char transactionsTitle[] =
    "transa\xE7\xF5"
    "es";
const char periodDayTitle[] = "dia do per\xEDodo";

std::vector<std::string> periodLabels(const BundleSummary& summary) {
    std::vector<std::string> labels;
    for (uint32_t at = 0; at < summary.period.days(); ++at)
        labels.push_back(readerDayText(summary.period.first + at).substr(0, 5));
    return labels;
}

struct ByteUnit {
    const char* name;
    uint64_t divisor;
};

// Bytes while the highest day is below 10 KB, KB below 10 MB, MB beyond.
ByteUnit byteUnitOf(const BundleSummary& summary) {
    // All components' bytes are summed for the day, failed ones included. A highest day of 20000
    // bytes is over 10240 and under 10485760, so it gives KB and the divisor 1024.
    uint64_t highest = 0;
    for (size_t at = 0; at < summary.period.days(); ++at) {
        uint64_t day = 0;
        for (const ComponentLogs& component : summary.logs)
            if (at < component.perDay.size()) day += component.perDay[at].bytes;
        if (day > highest) highest = day;
    }
    if (highest < 10 * 1024) return {"bytes", 1};
    if (highest < 10 * 1024 * 1024) return {"KB", 1024};
    return {"MB", 1024 * 1024};
}

}  // namespace

BarChart transactionsPerDayChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title =
        "Transa\xE7\xF5"
        "es por dia do per\xEDodo, por resultado";
    chart.xTitle = periodDayTitle;
    chart.yTitle = transactionsTitle;
    chart.labels = periodLabels(summary);
    for (int kind = 0; kind < transactionClassCount; ++kind) {
        // kind picks the name, the colour and the day's count, so the three must keep the same
        // order.
        ChartSeries series{transactionClassName(kind), classColors[kind], {}};
        for (const auto& day : summary.transactions.perDay)
            series.values.push_back(day[static_cast<size_t>(kind)]);
        chart.series.push_back(std::move(series));
    }
    return chart;
}

BarChart transactionsPerHourChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title =
        "Transa\xE7\xF5"
        "es por hora do dia";
    chart.xTitle = "hora do dia";
    chart.yTitle = transactionsTitle;
    ChartSeries series{transactionsTitle, "#3f7fbf", {}};
    for (int hour = 0; hour < 24; ++hour) {
        chart.labels.push_back(std::string(hour < 10 ? "0" : "") + std::to_string(hour) + "h");
        series.values.push_back(summary.transactions.perHour[hour]);
    }
    chart.series.push_back(std::move(series));
    return chart;
}

BarChart logBytesPerDayChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title = "Tamanho dos logs por dia do per\xEDodo, por componente";
    chart.xTitle = periodDayTitle;
    const ByteUnit unit = byteUnitOf(summary);
    chart.yTitle = unit.name;
    // The series hold plain bytes whatever the unit is.
    chart.divisor = unit.divisor;
    chart.labels = periodLabels(summary);
    ChartSeries failed{"com FALHA na verifica\xE7\xE3o", failedColor, {}, SeriesLook::failed};
    failed.values.resize(summary.period.days());
    size_t color = 0;
    for (const ComponentLogs& component : summary.logs) {
        ChartSeries series{
            component.kind + " (" + component.package + ")", componentColors[color++ % 8], {}};
        for (size_t at = 0; at < component.perDay.size(); ++at) {
            const LogDay& day = component.perDay[at];
            // Failed bytes move to the shared series, so that no byte counts twice: 500 bytes with
            // 200 failed give 300 here and 200 there. This relies on failedBytes not exceeding
            // bytes.
            series.values.push_back(day.bytes - day.failedBytes);
            if (at < failed.values.size()) failed.values[at] += day.failedBytes;
        }
        chart.series.push_back(std::move(series));
    }
    // The failed series is added last, and only when some day has failed bytes. The break has to
    // follow the move, because the loop is walking the vector just moved from.
    for (uint64_t bytes : failed.values)
        if (bytes) {
            chart.series.push_back(std::move(failed));
            break;
        }
    return chart;
}

BarChart benchmarkGradesChart(const BundleSummary& summary) {
    BarChart chart;
    chart.title = "Notas do BenchMark, de 1 a 10, com o m\xEDnimo da mesa";
    chart.xTitle = "teste do BenchMark";
    chart.yTitle = "nota (de 1 a 10)";
    chart.markName = "m\xEDnimo da mesa";
    chart.maximum = 10;
    ChartSeries series{"nota", "#3f7fbf", {}};
    for (int kind = 0; kind < 3; ++kind) {
        chart.labels.push_back(gradeName(kind));
        series.values.push_back(static_cast<uint64_t>(summary.benchmark.grades[kind]));
        const DeskLimit& limit = summary.limits.grades[kind];
        // An unknown limit still takes its place, as -1, so that marks and labels stay aligned.
        chart.marks.push_back(limit.known ? limit.value : -1);
    }
    chart.series.push_back(std::move(series));
    return chart;
}
