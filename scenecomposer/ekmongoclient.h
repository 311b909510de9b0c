// EKMongoClient: the MongoDB connection the batch importer opens for one source.
#pragma once

#include <string>

#include "ekstring.h"

namespace EKC {

// Owns one libmongoc client. The library is initialised once per process at the first Open and
// never shut down: libmongoc cannot be initialised again after mongoc_cleanup.
class EKMongoClient
{
public:
    EKMongoClient() = default;
    ~EKMongoClient() { Close(); }

    EKMongoClient(const EKMongoClient&) = delete;
    EKMongoClient& operator=(const EKMongoClient&) = delete;

    // "mongodb://[user:password@]host:port/<database>?connectTimeoutMS=3000&socketTimeoutMS=3000&
    // serverSelectionTimeoutMS=3000"; the account texts, when the user is not empty, are
    // percent-encoded (RFC 3986 unreserved characters kept). It holds secrets: never print or log it.
    static std::string MakeUri(const EKString& strHost, int nPort, const EKString& strUser,
                               const EKString& strPassword, const EKString& strDatabase);

    // Creates the client (it connects at its first command). False with a reason that does not
    // repeat the address's account.
    bool Open(const std::string& strUri, std::string& strReason);
    // The mongoc_client_t, or null.
    void* Get() const { return m_pClient; }
    void Close();

private:
    void* m_pClient = nullptr;
};

} // namespace EKC
