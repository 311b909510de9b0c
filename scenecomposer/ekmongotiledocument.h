// MakeTileDocument: the MongoDB document of one imported tile.
#pragma once

#include <bson/bson.h>

namespace EKC {

class EKFeature;

// A new document (bson_destroy it): "x" column, "y" row, "z" level as 32-bit integers, then one
// element per attribute field of the field feature (when there is one) in field order, then
// "data", the tile bytes as generic binary. Fields of a type without a BSON form are left out.
bson_t* MakeTileDocument(int nCol, int nRow, int nLevel, const unsigned char* pBytes, unsigned int nLength,
                         const EKFeature* pFieldFeature);

} // namespace EKC
