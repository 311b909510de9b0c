// EKForEachTextLine: the line-feed splitting shared by the system-font measure and writers.
#pragma once

#include <cstddef>

namespace EKC {

// Calls line(begin, length, closed) for each part of the text between line feeds (character
// 10); closed tells whether a line feed ends the part, so the part after the last line feed
// comes last with closed false, empty when the text ends with a line feed. A carriage return
// stays in its line. Returns the number of line feeds plus one.
template <typename Char, typename Line>
int EKForEachTextLine(const Char* text, size_t size, Line line)
{
    int count = 1;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != Char('\n'))
            continue;
        line(text + start, i - start, true);
        start = i + 1;
        ++count;
    }
    line(text + start, size - start, false);
    return count;
}

} // namespace EKC
