// Fuzzes the grid volume data reader: every number of the file, sixteen to a record, goes to
// the cell grid as the builder hands it over (range first, then the rectangles).
#include <algorithm>
#include <cfloat>

#include "eknoisedatareader.h"
#include "eknoisemodelgrid.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("noise.txt");
    if (!file.Write(data, size))
        return 0;
    EKNoiseDataReader reader;
    if (!reader.Open(EKString(file.Path())))
        return 0;
    std::vector<double> numbers;
    double value = 0.0;
    while (reader.Next(value))
        numbers.push_back(value);

    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (size_t i = 0; i < numbers.size(); ++i)
        if (i % 16 != 15) {
            lo[i % 16 % 3] = std::min(lo[i % 16 % 3], numbers[i]);
            hi[i % 16 % 3] = std::max(hi[i % 16 % 3], numbers[i]);
        }
    EKNoiseModelGrid grid;
    // A limit the small inputs never reach: nothing is written.
    grid.SetSize(3, 2, 2, EKRect2d(lo[0], hi[1], hi[0], lo[1]), hi[2], lo[2], 1 << 20);
    EKArray<EKPoint3d> points;
    points.SetSize(5);
    for (size_t r = 0; r + 16 <= numbers.size(); r += 16) {
        for (int p = 0; p < 5; ++p)
            points[p] = EKPoint3d(numbers[r + 3 * p], numbers[r + 3 * p + 1], numbers[r + 3 * p + 2]);
        grid.AddRectangle(points, EKColor3(1, 1, 1, 1), 0, EKPoint3d(), EKPoint3d(), false, 0);
    }
    return 0;
}
