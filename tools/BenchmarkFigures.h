#pragma once

// Figures the benchmarks print.

#include <algorithm>
#include <vector>

// The median of the rounds' figures, the one to quote on a shared machine.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The ratios of each round's figure to the baseline's figure of the same round: their median,
// the one to quote, and their spread.
struct RatioFigures
{
    double median = 0;
    double min = 0;
    double max = 0;
};

inline RatioFigures ratioFigures(const std::vector<double> &ours, const std::vector<double> &baseline)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < baseline.size(); ++i)
        ratios.push_back(ours[i] / baseline[i]);
    if (ratios.empty())
        return {};
    return {median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end())};
}
