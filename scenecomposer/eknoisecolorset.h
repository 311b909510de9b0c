// EKSNoiseColorItem and the colour set file of the grid volume builder.
#pragma once

#include "ekarray.h"
#include "ekcolor3.h"
#include "ekstring.h"

namespace EKC {

// One colour class: its upper bound (inclusive) and colour.
struct EKSNoiseColorItem
{
    double value = 0.0;
    EKColor3 color;
};

// Reads a "Colorset" XML file into table, in ascending order of value (equal values in file
// order). An "Item" without "Value" takes the value read before it (0 for the first); one
// without a "Color" of at least four parts "r,g,b,a" the colour read before it (opaque white
// for the first). False, with table unchanged, when the file does not load or holds no item.
bool LoadNoiseColorset(const EKString& path, EKArray<EKSNoiseColorItem>& table);

// The colour of the first class whose bound is at least value, the last class's above them
// all, opaque white for an empty table.
EKColor3 NoiseColorOf(const EKArray<EKSNoiseColorItem>& table, double value);

} // namespace EKC
