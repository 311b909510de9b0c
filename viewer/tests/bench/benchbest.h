// The best of a few timed rounds of a benchmark step.
#pragma once

#include <QElapsedTimer>

#include <functional>

namespace ViewerBench {

// Seconds of the fastest of the rounds; -1 as soon as a round's step returns false.
inline double BestSeconds(int rounds, const std::function<bool()>& step)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!step())
            return -1;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

} // namespace ViewerBench
