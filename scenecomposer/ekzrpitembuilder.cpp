/*
 * Walks a pyramid's levels, rows and columns, asks the caller's callback for each item's bytes and
 * passes them to the layout writer, which patches that item's index entry. The writer must already
 * be open with its index laid out, since entries are patched in place. On a false return the
 * temporary file is left to the writer's own Discard or destructor.
 */
#include "ekzrpitembuilder.h"

#include <memory>

#include "ekzrpgrid.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

bool EKZRPItemBuilder::WriteItems(EKZRPLayoutWriter& writer, const EKZRPHeader& header,
                                  const EKArray<EKLeveIndexlInfo>& records, uint64_t nTotal, bool bFinestFirst,
                                  bool bFlush, const ItemFunc& produce)
{
    uint64_t nDone = 0;
    const int nBegin = header.GetBeginLevel(), nEnd = header.GetEndLevel();
    for (int i = 0; i <= nEnd - nBegin; ++i)
    {
        // With levels 3 to 5, finest first gives 5, 4, 3; together with bFlush, produce can read
        // finer items back while making a coarser one.
        const int level = bFinestFirst ? nEnd - i : nBegin + i;
        const EKLeveIndexlInfo info = records[level];
        for (int row = info.rowMin; row <= info.rowMax; ++row)
        {
            for (int col = info.colMin; col <= info.colMax; ++col)
            {
                if (IsEscape())
                    return false;
                if (m_pProgressFunc)
                    m_pProgressFunc(m_nUserData, double(nDone) / double(nTotal), EKString());
                ++nDone;
                uint32_t nLength = 0;
                std::unique_ptr<unsigned char[]> bytes(
                    produce(level, row, col, EKZRPGrid::ItemBounds(header, level, row, col), nLength));
                // A null item still counts as visited, and its index entry stays as it was.
                if (!bytes)
                    continue;
                uint64_t nEntry = 0;
                if (!EKZRPLayoutWriter::EntryPos(records, level, row, col, nEntry) ||
                    !writer.AppendBlob(nEntry, bytes.get(), nLength) || (bFlush && !writer.Flush()))
                    return false;
            }
        }
    }
    if (!writer.Commit())
        return false;
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    return true;
}

} // namespace EKC
