// EKZRPItemBuilder: the item walk that the pyramid rebuild and the pyramid clip share.
#pragma once

#include <cstdint>
#include <functional>

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekleveindexlinfo.h"
#include "ekrect.h"
#include "ekzrpheader.h"

namespace EKC {

class EKZRPLayoutWriter;

// Base of the builders that write a pyramid file item by item.
class EKZRPItemBuilder : public EKBuilderDataProcessor
{
protected:
    // The encoded bytes of one item (level, row, col with the given bounds) in new[] memory,
    // or null for none.
    typedef std::function<unsigned char*(int nLevel, int nRow, int nCol, const EKRect2d& bounds, uint32_t& nLength)>
        ItemFunc;

    // Visits every item of the header's levels (the finest first when bFinestFirst; rows,
    // then columns ascending): reports progress (items visited / nTotal), stops at a cancel, and
    // appends what produce gives, pointing the item's entry at it (flushed with bFlush, so a
    // reader of the file being written sees it). Commits the writer after the last item and
    // reports 1. False on a cancel or a failed write; the writer then removes its file.
    bool WriteItems(EKZRPLayoutWriter& writer, const EKZRPHeader& header, const EKArray<EKLeveIndexlInfo>& records,
                    uint64_t nTotal, bool bFinestFirst, bool bFlush, const ItemFunc& produce);
};

} // namespace EKC
