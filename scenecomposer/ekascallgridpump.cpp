/*
 * Turns a text grid of heights into an in-memory dataset. The header is read with fscanf and
 * checked against the file size before the sample array is allocated; then a block-wise token
 * reader continues from the same stream position and fills the array in file order. Because that
 * reader reads ahead, nothing else may read from the FILE once it has started. A bad header
 * returns null, while a file that ends early still gives a dataset.
 */
#include "ekascallgridpump.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "ekterraindataset.h"

namespace EKC {

namespace {

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

// Whitespace-separated tokens of the rest of a file, read in large blocks. Tokens longer than
// the kept prefix are cut; a number that long is garbage anyway.
class TokenReader
{
public:
    // The file is borrowed, not closed here, and reading starts at its current position, just
    // after the header.
    explicit TokenReader(FILE* file)
        : m_file(file)
    {
    }

    // The next token into buf (NUL-terminated); false at the end of the file.
    bool Next(char* buf, size_t cap, size_t& len)
    {
        len = 0;
        int c;
        do {
            c = Get();
        } while (c != EOF && IsSpace(c));
        if (c == EOF)
            return false;
        while (c != EOF && !IsSpace(c)) {
            // One byte is kept for the terminator, so a 128-byte buffer holds 127 characters. The
            // rest of a longer token is still consumed; otherwise it would come back as the next
            // sample.
            if (len + 1 < cap)
                buf[len++] = (char)c;
            c = Get();
        }
        buf[len] = '\0';
        return true;
    }

private:
    static bool IsSpace(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

    int Get()
    {
        if (m_pos == m_end) {
            m_end = std::fread(m_block, 1, sizeof m_block, m_file);
            m_pos = 0;
            // A read error ends the data in the same way as the end of the file.
            if (m_end == 0)
                return EOF;
        }
        // The cast keeps byte 0xFF from becoming -1 and being taken for EOF.
        return (unsigned char)m_block[m_pos++];
    }

    FILE* m_file;
    char m_block[1 << 16];
    size_t m_pos = 0;
    size_t m_end = 0;
};

// atof's value, by the fast path when the whole token is a plain number.
double ToNumber(const char* token, size_t len)
{
    double value = 0.0;
    // from_chars rejects a leading "+" and stops at trailing text, so "+5" and "12abc" go to atof,
    // which gives 5 and 12; a token without a number gives 0.
    const std::from_chars_result r = std::from_chars(token, token + len, value);
    if (r.ec == std::errc() && r.ptr == token + len)
        return value;
    return std::atof(token);
}

} // namespace

EKAscallGridPump::~EKAscallGridPump() = default;

EKTerrainDataset* EKAscallGridPump::Read(const EKString& path)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.Cstr(), "r"));
    if (!file)
        return nullptr;
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0)
        return nullptr;

    int columns = 0;
    int rows = 0;
    int noData = 0;
    double xCorner = 0.0;
    double yCorner = 0.0;
    double cell = 0.0;
    // Each line is a label, skipped by %*s whatever it says, and a value, in the order columns,
    // rows, x corner, y corner, cell size, no-data value.
    if (std::fscanf(file.get(), "%*s%d\n", &columns) != 1 || std::fscanf(file.get(), "%*s%d\n", &rows) != 1 ||
        std::fscanf(file.get(), "%*s%lf\n", &xCorner) != 1 || std::fscanf(file.get(), "%*s%lf\n", &yCorner) != 1 ||
        std::fscanf(file.get(), "%*s%lf\n", &cell) != 1 || std::fscanf(file.get(), "%*s%d\n", &noData) != 1)
        return nullptr;
    // Written as !(cell > 0.0) so that NaN is refused as well.
    if (columns < 1 || rows < 1 || !(cell > 0.0) || !std::isfinite(cell) || !std::isfinite(xCorner) ||
        !std::isfinite(yCorner))
        return nullptr;
    // Every sample takes at least a digit and a separator.
    const int64_t count = (int64_t)rows * columns;
    if (2 * count > (int64_t)info.st_size)
        return nullptr;
    // The trailing () zeroes the array, which is what makes samples missing from the file read 0.
    std::unique_ptr<float[]> samples(new (std::nothrow) float[(size_t)count]());
    if (!samples)
        return nullptr;

    double largest = -1e10;
    double smallest = 1e10;
    TokenReader tokens(file.get());
    char token[128];
    size_t len = 0;
    for (int64_t i = 0; i < count && tokens.Next(token, sizeof token, len); ++i) {
        // A token containing "#" still uses up its grid position: the sample stays 0 and is left
        // out of the range.
        if (std::memchr(token, '#', len))
            continue;
        double value = ToNumber(token, len);
        // No-data samples become 0, the value passed to SetNoValue below, and still count towards
        // the minimum and maximum.
        if (std::fabs(value - noData) <= 1e-10)
            value = 0.0;
        samples[i] = (float)value;
        largest = value > largest ? value : largest;
        smallest = value < smallest ? value : smallest;
    }
    file.reset();

    auto* dataset = new EKTerrainDataset();
    // After release() only the dataset holds the array.
    dataset->SetData(samples.release());
    dataset->SetHeight(rows);
    dataset->SetWidth(columns);
    // The corner is taken as the position of a sample, so the extent spans columns - 1 cells: 11
    // columns of 10 from x 100 end at 200.
    dataset->SetBounds(EKRect2d(xCorner, yCorner + (rows - 1) * cell, xCorner + (columns - 1) * cell, yCorner));
    dataset->SetNoValue(0.0);
    dataset->SetMaxValue(largest);
    dataset->SetMinValue(smallest);
    return dataset;
}

} // namespace EKC
