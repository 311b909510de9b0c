/*
 * Reads a whitespace-separated text DEM in two separate passes. ReadHeader opens the file, parses
 * twelve tokens and weighs the grid size against the file size; ReadGrid opens it again, parses
 * the same header and carries on into the heights with the same TokenReader, so line breaks have
 * no meaning. Nothing is kept between the two calls: the caller hands the row and column counts
 * back, and a header that disagrees with them stops the read. The size limit is tested in
 * ReadHeader alone, so call it first and pass on its counts.
 */
#include "ektextdem.h"

#include <cctype>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <filesystem>
#include <system_error>

#include "ekfile.h"

namespace EKC {

namespace {

// Longest token taken as a number; longer ones are not numbers of this format.
const size_t kMaxTokenLength = 64;

// Whitespace-separated tokens of a file, read through a buffer.
class TokenReader
{
public:
    explicit TokenReader(FILE* pFile) : m_pFile(pFile) {}

    // False at the end of the file. A token longer than kMaxTokenLength comes back cut short
    // and marked so that it reads as no number.
    bool Next(std::string& token)
    {
        token.clear();
        int c = Get();
        while (c != EOF && std::isspace(c))
            c = Get();
        if (c == EOF)
            return false;
        bool bTooLong = false;
        while (c != EOF && !std::isspace(c))
        {
            // An overlong token is still read to its end, so the next call starts at the next
            // token and not in the middle of this one. 64 characters pass whole; the 65th sets the
            // flag.
            if (token.size() < kMaxTokenLength)
                token.push_back(char(c));
            else
                bTooLong = true;
            c = Get();
        }
        if (bTooLong)
            token = "?";
        return true;
    }

private:
    int Get()
    {
        // A read that yields nothing, at the end or on an error, leaves position and length both
        // 0, so a further call tries the file again and does not touch stale bytes.
        if (m_nPos == m_nLength)
        {
            m_nLength = std::fread(m_buffer, 1, sizeof(m_buffer), m_pFile);
            m_nPos = 0;
            if (m_nLength == 0)
                return EOF;
        }
        // Without the unsigned cast a byte 0xFF could become -1 and pass for EOF, and std::isspace
        // is undefined for other negative values.
        return (unsigned char)m_buffer[m_nPos++];
    }

    // Borrowed, not closed here: the FilePtr has to outlive the reader, so callers declare it
    // first.
    FILE* m_pFile;
    // The buffer is part of the object, which is why both callers create the reader on the heap.
    char m_buffer[64 * 1024];
    size_t m_nPos = 0;
    size_t m_nLength = 0;
};

// The whole token as a finite number.
bool ParseNumber(const std::string& token, double& value)
{
    // strtod on an empty string stops where it began, which is also the end of the token, so the
    // test below would accept it as 0.
    if (token.empty())
        return false;
    char* pEnd = nullptr;
    value = std::strtod(token.c_str(), &pEnd);
    // "12abc" fails because strtod stops at the "a"; "nan", "inf" and an overflowing "1e999" are
    // consumed whole and fail on isfinite.
    return pEnd == token.c_str() + token.size() && std::isfinite(value);
}

// A whole number from 2 to INT_MAX.
bool ParseCount(const std::string& token, int& count)
{
    double v = 0.0;
    // The count may be written as "300.0" or "3e2"; 2.5 fails the floor test. The range is tested
    // before the cast because converting an out-of-range double to int is undefined.
    if (!ParseNumber(token, v) || v != std::floor(v) || v < 2.0 || v > double(INT_MAX))
        return false;
    count = int(v);
    return true;
}

// Closes the file when it goes out of scope.
struct FileCloser
{
    void operator()(FILE* p) const { std::fclose(p); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

// Reads and checks the twelve header tokens; pszProblem names the first fault.
bool ParseHeader(TokenReader& reader, EKTextDem::Header& header, const char*& pszProblem)
{
    // Tokens 0, 1 and 4 are read to keep the position but not examined. All twelve must be
    // consumed, since ReadGrid takes the next token as the first height.
    std::string tokens[12];
    for (std::string& token : tokens)
    {
        if (!reader.Next(token))
        {
            pszProblem = "the header is incomplete";
            return false;
        }
    }
    header.strUnit = EKString(tokens[2]);
    if (!ParseNumber(tokens[3], header.dAngle) || !ParseNumber(tokens[5], header.dX0) || !ParseNumber(tokens[6], header.dY0) ||
        !ParseNumber(tokens[7], header.dDX) || !ParseNumber(tokens[8], header.dDY) ||
        !ParseNumber(tokens[11], header.dScale))
    {
        pszProblem = "a header value is not a number";
        return false;
    }
    if (!ParseCount(tokens[9], header.nRows) || !ParseCount(tokens[10], header.nCols))
    {
        pszProblem = "rows and columns must be whole numbers of at least 2";
        return false;
    }
    if (!(header.dDX > 0.0) || !(header.dDY > 0.0))
    {
        pszProblem = "the spacing must be above 0";
        return false;
    }
    if (header.dScale == 0.0)
    {
        pszProblem = "the height scale is 0";
        return false;
    }
    return true;
}

} // namespace

bool EKTextDem::Header::IsDegrees() const
{
    return strUnit.CompareNoCase("D") == 0 || strUnit.CompareNoCase("S") == 0;
}

double EKTextDem::Header::HeightDivisor() const
{
    // With "K" and a scale of 10 the divisor is 0.01, so a stored 5 becomes 500; with another unit
    // it becomes 0.5.
    return strUnit.CompareNoCase("K") == 0 ? dScale * 0.001 : dScale;
}

bool EKTextDem::ReadHeader(const EKString& strPath, Header& header)
{
    FilePtr pFile(std::fopen(strPath.Cstr(), "rb"));
    if (!pFile)
    {
        EKFile::WriteLogInfo("Text DEM %s cannot be read", strPath.Cstr());
        return false;
    }
    // The error_code overload reports a failure through ec where the other would throw.
    std::error_code ec;
    const uintmax_t nFileSize = std::filesystem::file_size(strPath.Str(), ec);
    if (ec)
    {
        EKFile::WriteLogInfo("Text DEM %s cannot be read", strPath.Cstr());
        return false;
    }

    auto pReader = std::make_unique<TokenReader>(pFile.get());
    // Parsing fills a local header, so the caller's one stays untouched on every failure.
    Header parsed;
    const char* pszProblem = "";
    if (!ParseHeader(*pReader, parsed, pszProblem))
    {
        EKFile::WriteLogInfo("Text DEM %s: %s", strPath.Cstr(), pszProblem);
        return false;
    }
    // Each height needs at least a digit and a separator; the grid is indexed in int.
    const uint64_t nCount = uint64_t(parsed.nRows) * uint64_t(parsed.nCols);
    // A file of 1000 bytes can pass with at most 500 heights. The header's own bytes are counted
    // too, so this is only an upper bound; ReadGrid finds a body that is really short.
    if (nCount > nFileSize / 2 || nCount > uint64_t(INT_MAX))
    {
        EKFile::WriteLogInfo("Text DEM %s: %d x %d heights cannot fit in %llu bytes", strPath.Cstr(), parsed.nRows,
                             parsed.nCols, (unsigned long long)nFileSize);
        return false;
    }
    header = parsed;
    return true;
}

std::unique_ptr<EKTerrainData> EKTextDem::ReadGrid(const EKString& strPath, int nRows, int nCols, double& dMin,
                                                   double& dMax)
{
    FilePtr pFile(std::fopen(strPath.Cstr(), "rb"));
    if (!pFile)
    {
        EKFile::WriteLogInfo("Text DEM %s cannot be read", strPath.Cstr());
        return nullptr;
    }
    auto pReader = std::make_unique<TokenReader>(pFile.get());
    Header header;
    const char* pszProblem = "";
    if (!ParseHeader(*pReader, header, pszProblem) || header.nRows != nRows || header.nCols != nCols)
    {
        EKFile::WriteLogInfo("Text DEM %s changed since it was opened", strPath.Cstr());
        return nullptr;
    }

    // The grid takes columns before rows, the reverse of this method's parameters.
    auto pGrid = std::make_unique<EKTerrainData>(header.nCols, header.nRows, EKRDF_FLOAT32);
    try
    {
        if (!pGrid->CreateData())
            return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        EKFile::WriteLogInfo("Text DEM %s: no memory for %d x %d heights", strPath.Cstr(), header.nRows, header.nCols);
        return nullptr;
    }

    // The grid owns this memory. Heights are stored in file order, so row r, column c is at r *
    // nCols + c.
    float* pHeights = static_cast<float*>(pGrid->GetData());
    const double dDivisor = header.HeightDivisor();
    const size_t nCount = size_t(header.nRows) * size_t(header.nCols);
    std::string token;
    for (size_t k = 0; k < nCount; ++k)
    {
        double v = 0.0;
        // k heights were good before this one, so the log gives the same kind of count for a short
        // body and for a bad token.
        if (!pReader->Next(token) || !ParseNumber(token, v))
        {
            EKFile::WriteLogInfo("Text DEM %s holds %llu of %llu heights", strPath.Cstr(), (unsigned long long)k,
                                 (unsigned long long)nCount);
            return nullptr;
        }
        const float h = float(v / dDivisor);
        // The first height seeds the range, so what the caller had in dMin and dMax doesn't
        // matter. Both are taken from the rounded float, to match the stored values, and may
        // already be changed when a later token fails.
        if (k == 0)
            dMin = dMax = h;
        else
        {
            dMin = std::min<double>(dMin, h);
            dMax = std::max<double>(dMax, h);
        }
        pHeights[k] = h;
    }
    // Anything after the last expected height is left unread.
    return pGrid;
}

} // namespace EKC
