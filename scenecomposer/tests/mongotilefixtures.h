// The tile documents a loopback MongoDB server received, for the import tests.
#pragma once

#include <bson/bson.h>

#include <functional>
#include <set>
#include <string>

#include "imageimportfixtures.h"
#include "loopbackmongoserver.h"

namespace ScTest {

// Calls visit with (z, y, x) and the "data" bytes of every document stored in the namespace;
// fields that are missing come as −1 and null.
inline void ForEachStoredTile(const TestSupport::LoopbackMongoServer& server, const std::string& strNamespace,
                              const std::function<void(const TileKey&, const uint8_t*, uint32_t)>& visit)
{
    for (const auto& document : server.Documents(strNamespace))
    {
        bson_t doc;
        if (!bson_init_static(&doc, document.data(), document.size()))
            continue;
        int v[3] = {-1, -1, -1};
        const char* const names[3] = {"z", "y", "x"};
        for (int i = 0; i < 3; ++i)
        {
            bson_iter_t it;
            if (bson_iter_init_find(&it, &doc, names[i]) && BSON_ITER_HOLDS_INT32(&it))
                v[i] = bson_iter_int32(&it);
        }
        const uint8_t* pData = nullptr;
        uint32_t nLength = 0;
        bson_iter_t it;
        if (bson_iter_init_find(&it, &doc, "data") && BSON_ITER_HOLDS_BINARY(&it))
        {
            bson_subtype_t subtype;
            bson_iter_binary(&it, &subtype, &nLength, &pData);
        }
        visit(TileKey(v[0], v[1], v[2]), pData, nLength);
    }
}

// (z, y, x) of the stored documents.
inline std::multiset<TileKey> StoredTiles(const TestSupport::LoopbackMongoServer& server,
                                          const std::string& strNamespace)
{
    std::multiset<TileKey> keys;
    ForEachStoredTile(server, strNamespace, [&](const TileKey& key, const uint8_t*, uint32_t) { keys.insert(key); });
    return keys;
}

} // namespace ScTest
