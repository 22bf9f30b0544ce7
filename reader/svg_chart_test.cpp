/*
 * Builds small charts with chartOf, renders them with barChartSvg and barChartTable, and looks for
 * exact fragments of markup in the result. A change of attribute order or number format in the
 * renderer therefore breaks these tests too. Texts go in as Windows-1252 and are expected back as
 * UTF-8: \xED becomes \xC3\xAD.
 */
#include "reader/svg_chart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;

// The strings are made before they are moved in: GCC 12 warns falsely
// (-Wrestrict) on literals assigned here once this is inlined.
BarChart chartOf(const std::vector<uint64_t>& values, uint64_t divisor = 1) {
    // maximum stays 0 and marks stay empty, so the scale follows the values unless a test sets
    // them. Labels are d0, d1 and so on.
    BarChart chart;
    chart.title = std::string(1, 't');
    chart.xTitle = std::string("dia do per\xEDodo");
    chart.yTitle = std::string(divisor == 1 ? "bytes" : "KB");
    chart.divisor = divisor;
    for (size_t at = 0; at < values.size(); ++at) {
        std::string label(1, 'd');
        label += std::to_string(at);
        chart.labels.push_back(label);
    }
    chart.series.push_back({"servidor", "#3f7fbf", values});
    return chart;
}

// The anchor tells a scale value from a bar's value, which is anchored in the middle.
std::string tick(const std::string& value) {
    return "text-anchor=\"end\">" + value + "</text>";
}

TEST(SvgChart, TheScaleRisesInRoundStepsToAboveTheHighestBar) {
    struct Case {
        std::vector<uint64_t> values;
        uint64_t divisor;
        std::vector<const char*> ticks;  // every step, from 0 to the top
        const char* beyond;              // the next step, never drawn
    };
    // 139 would need 14 steps of 10 or 7 of 20, but takes 3 of 50, so the top is 150. 1000 fits
    // exactly five steps of 200, so the top equals the bar.
    const Case cases[] = {
        {{0, 0}, 1, {"0", "1"}, "2"},
        {{139, 20}, 1, {"0", "50", "100", "150"}, "200"},
        {{899, 100}, 1, {"0", "200", "400", "600", "800", "1000"}, "1200"},
        {{1000}, 1, {"0", "200", "1000"}, "1200"},
        // 14.6 KB: the scale in KB.
        {{15000, 2048}, 1024, {"0", "5", "10", "15"}, "20"},
        {{512}, 1024, {"0", "0,1", "0,5"}, "0,6"},
    };
    for (const Case& c : cases) {
        const std::string svg = barChartSvg(chartOf(c.values, c.divisor));
        for (const char* each : c.ticks) EXPECT_THAT(svg, HasSubstr(tick(each))) << each;
        EXPECT_THAT(svg, Not(HasSubstr(tick(c.beyond)))) << c.beyond;
    }
}

TEST(SvgChart, AxesAreNamedAndEveryValueIsPrintedOnTheBarOrInTheTable) {
    const std::string few = barChartSvg(chartOf({3, 1500}, 1024));
    EXPECT_THAT(few, HasSubstr(">KB</text>"));
    EXPECT_THAT(few, HasSubstr(">dia do per\xC3\xAD"
                               "odo</text>"));
    EXPECT_THAT(few, HasSubstr("text-anchor=\"middle\">1,5</text>"));  // on the bar
    // Ninety bars leave no room for their values: the table has them all.
    std::vector<uint64_t> days(90, 7);
    // The plot's 632 units give each of the 90 bars about 7, under the 22 that a printed value
    // needs. This label also closes the table's last row, as the fragments below expect.
    days[89] = 12345;
    const BarChart many = chartOf(days);
    EXPECT_THAT(barChartSvg(many), Not(HasSubstr("text-anchor=\"middle\">12345</text>")));
    const std::string table = barChartTable(many);
    EXPECT_THAT(table, HasSubstr("<caption>Valores do gr\xC3\xA1"
                                 "fico (bytes)</caption>"));
    EXPECT_THAT(table, HasSubstr("<th>d89</th></tr>"));
    EXPECT_THAT(table, HasSubstr("<td class=\"n\">12345</td></tr>"));
    EXPECT_EQ(table.find("<th>total</th>"), std::string::npos);  // one series
}

TEST(SvgChart, MarksAreNamedOnTheChartAndInTheTable) {
    BarChart chart = chartOf({7, 10, 10});
    chart.maximum = 10;
    chart.markName = "m\xEDnimo da mesa";
    chart.marks = {5, 5, -1};
    const std::string svg = barChartSvg(chart);
    EXPECT_THAT(svg, HasSubstr(">m\xC3\xADnimo da mesa 5</text>"));
    // The first legend item takes 24 + 6.5 * 8 = 76 units from x = 76, so the mark's sample line
    // starts at 152 and its text 22 further on.
    EXPECT_THAT(svg, HasSubstr("stroke-dasharray=\"5 3\"/><text x=\"174.0\" y=\"265.0\" "
                               "text-anchor=\"start\">m\xC3\xADnimo da mesa</text>"));  // legend
    const std::string table = barChartTable(chart);
    EXPECT_THAT(table, HasSubstr("<th>m\xC3\xADnimo da mesa</th><td class=\"n\">5</td><td "
                                 "class=\"n\">5</td><td class=\"n\">desconhecido</td>"));
}

TEST(SvgChart, AFailedSeriesIsDrawnAndNamedApart) {
    BarChart chart = chartOf({100, 100});
    chart.series.push_back({"com FALHA", "#8a1f17", {0, 50}, SeriesLook::failed});
    const std::string svg = barChartSvg(chart);
    EXPECT_THAT(svg,
                HasSubstr("fill=\"#8a1f17\" stroke=\"#000\" stroke-dasharray=\"3 2\"><title>d1: "
                          "com FALHA 50 bytes</title>"));
    // A zero value gets no rectangle and so no tooltip, while the total still adds it: 100 + 0,
    // then 100 + 50.
    EXPECT_THAT(svg, Not(HasSubstr("<title>d0: com FALHA")));
    const std::string table = barChartTable(chart);
    EXPECT_THAT(table, HasSubstr("<th>total</th><td class=\"n\">100</td><td class=\"n\">150</td>"));
}

}  // namespace
