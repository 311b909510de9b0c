/*
 * Builds the BSON document of one tile: its coordinates, then the optional feature's fields, then
 * the tile's bytes. MakeTileDocument passes each field definition to AppendField, which chooses
 * the BSON type, and dates take a detour through LocalDateMilliseconds. libbson copies what is
 * appended, so the document does not depend on the buffers afterwards.
 */
#include "ekmongotiledocument.h"

#include <ctime>
#include <vector>

#include "ekfeature.h"
#include "ekfieldattr.h"

namespace EKC {

namespace {

// The date's fields read as local time without daylight saving, in milliseconds since 1970.
int64_t LocalDateMilliseconds(const EKFeature& feature, int nIndex)
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    feature.GetDate(nIndex, year, month, day, hour, minute, second);
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = 0;
    // mktime applies the machine's time zone, so the same date gives different values in different
    // zones. Widening comes before the multiplication to keep it from overflowing a 32-bit time.
    return int64_t(std::mktime(&t)) * 1000;
}

void AppendField(bson_t* pDoc, const EKFeature& feature, int nIndex, const EKFieldAttr::EKFieldDef& def)
{
    const char* pszName = def.m_strName.Cstr();
    switch (def.m_nType)
    {
    case EKFieldAttr::FT_BYTE:
    case EKFieldAttr::FT_UBYTE:
        // BSON has no integers narrower than 32 bits, so the 8-bit and 16-bit types are widened.
        BSON_APPEND_INT32(pDoc, pszName, int32_t(feature.GetByte(nIndex)));
        break;
    case EKFieldAttr::FT_INT16:
        BSON_APPEND_INT32(pDoc, pszName, int32_t(feature.GetINT16(nIndex)));
        break;
    case EKFieldAttr::FT_INT32:
        BSON_APPEND_INT32(pDoc, pszName, feature.GetINT32(nIndex));
        break;
    case EKFieldAttr::FT_FLOAT:
        BSON_APPEND_DOUBLE(pDoc, pszName, double(feature.GetFloat(nIndex)));
        break;
    case EKFieldAttr::FT_DOUBLE:
        BSON_APPEND_DOUBLE(pDoc, pszName, feature.GetDouble(nIndex));
        break;
    case EKFieldAttr::FT_DATE:
    case EKFieldAttr::FT_TIME:
    case EKFieldAttr::FT_TIMESTAMP:
        BSON_APPEND_DATE_TIME(pDoc, pszName, LocalDateMilliseconds(feature, nIndex));
        break;
    case EKFieldAttr::FT_BLOB:
    case EKFieldAttr::FT_BINARY:
    {
        // Held in a local so that the pointer stays valid until the append has copied the bytes.
        const std::vector<unsigned char> bytes = feature.GetBinary(nIndex);
        BSON_APPEND_BINARY(pDoc, pszName, BSON_SUBTYPE_BINARY, bytes.data(), uint32_t(bytes.size()));
        break;
    }
    case EKFieldAttr::FT_STRING:
    case EKFieldAttr::FT_VARCHAR:
    case EKFieldAttr::FT_TEXT:
        BSON_APPEND_UTF8(pDoc, pszName, feature.GetString(nIndex).Cstr());
        break;
    case EKFieldAttr::FT_INT64:
        BSON_APPEND_INT64(pDoc, pszName, feature.GetINT64(nIndex));
        break;
    // A field of another type is left out entirely; its name does not appear in the document.
    default:
        break;
    }
}

} // namespace

// The caller owns the result and frees it with bson_destroy.
bson_t* MakeTileDocument(int nCol, int nRow, int nLevel, const unsigned char* pBytes, unsigned int nLength,
                         const EKFeature* pFieldFeature)
{
    // 512 bytes is only the initial room; the document grows as needed.
    bson_t* pDoc = bson_sized_new(512);
    BSON_APPEND_INT32(pDoc, "x", nCol);
    BSON_APPEND_INT32(pDoc, "y", nRow);
    BSON_APPEND_INT32(pDoc, "z", nLevel);
    if (pFieldFeature)
    {
        const EKArray<EKFieldAttr::EKFieldDef>& defs = pFieldFeature->GetFieldDefines();
        // The same index picks the definition and the value, so both must be in the same order.
        for (int i = 0; i < defs.GetSize(); ++i)
            AppendField(pDoc, *pFieldFeature, i, defs[i]);
    }
    BSON_APPEND_BINARY(pDoc, "data", BSON_SUBTYPE_BINARY, pBytes, nLength);
    return pDoc;
}

} // namespace EKC
