/*
 * Summarises durations by sorting a copy; an empty list gives all zeros.
 */
#pragma once
#include <QList>

#include <algorithm>
#include <numeric>

// Fastest, median, mean and a percentile of measured durations (any unit).
struct Stats {
    double fastest = 0;
    double median = 0;
    double mean = 0;
    double p95 = 0;

    static Stats of(QList<double> values)
    {
        Stats s;
        if (values.isEmpty())
            return s;
        std::sort(values.begin(), values.end());
        s.fastest = values.first();
        s.median = values[values.size() / 2];
        s.mean = std::accumulate(values.cbegin(), values.cend(), 0.0) / double(values.size());
        // Index is size × 0.95 rounded down, capped at the last: 20 values give index 19, 100 give
        // 95.
        s.p95 = values[qMin(values.size() - 1, qsizetype(double(values.size()) * 0.95))];
        return s;
    }
};
