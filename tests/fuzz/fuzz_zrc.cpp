// Fuzzes ".zrc" parsing; whatever opens must give sane levels, range and addresses.
#include <cstdlib>

#include "ekzrcdefinition.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzTempFile file(".zrc");
    if (!file.Write(data, size))
        return 0;
    const auto def = EKZrcDefinition::Load(file.Path().c_str());
    if (!def)
        return 0;
    // The bounds are tested as a negated "less than" so that NaN fails too: a NaN west makes west
    // < east false and aborts, while west >= east would let it pass.
    if (def->m_nLevelBegin < 0 || def->m_nLevelBegin > def->m_nLevelEnd || def->m_nLevelEnd > 30 ||
        !(def->m_dWest < def->m_dEast) || !(def->m_dSouth < def->m_dNorth) || def->m_nBagSubRows < 1 ||
        def->m_nBagSubCols < 1)
        std::abort();
    // The extension must not be able to change folder when it becomes part of a file path.
    const EKString ext = def->GetCacheExt();
    if (ext.Find('/') >= 0 || ext.Find("..") >= 0)
        std::abort();
    // The results are not checked; these calls only have to return without crashing.
    def->FormatXyzUrl(1, 2, 3);
    def->GetLocalFolder();
    def->IsTerrain();
    def->GetGridKind();
    return 0;
}
