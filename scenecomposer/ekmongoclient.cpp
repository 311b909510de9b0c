/*
 * Builds a MongoDB address and owns the libmongoc client created from it. The text from MakeUri
 * goes to Open, which first drops any client already held; Close can be called repeatedly and also
 * runs on destruction.
 */
#include "ekmongoclient.h"

#include <mongoc/mongoc.h>

#include <mutex>

namespace EKC {

namespace {

std::string PercentEncode(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so that ch >> 4 stays within 0 to 15 for bytes above 127. An "@" (0x40)
    // becomes %40 and cannot end the account part early.
    for (unsigned char ch : text)
    {
        const bool bUnreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                                 ch == '-' || ch == '.' || ch == '_' || ch == '~';
        if (bUnreserved)
        {
            out += char(ch);
            continue;
        }
        out += '%';
        out += kHex[ch >> 4];
        out += kHex[ch & 15];
    }
    return out;
}

void InitLibrary()
{
    static std::once_flag once;
    // Threads opening their first client at the same time wait here until the library is ready.
    std::call_once(once, [] { mongoc_init(); });
}

} // namespace

std::string EKMongoClient::MakeUri(const EKString& strHost, int nPort, const EKString& strUser,
                                   const EKString& strPassword, const EKString& strDatabase)
{
    std::string uri = "mongodb://";
    if (!strUser.IsEmpty())
        uri += PercentEncode(strUser.Str()) + ":" + PercentEncode(strPassword.Str()) + "@";
    uri += strHost.Str() + ":" + std::to_string(nPort) + "/" + strDatabase.Str();
    uri += "?connectTimeoutMS=3000&socketTimeoutMS=3000&serverSelectionTimeoutMS=3000";
    return uri;
}

bool EKMongoClient::Open(const std::string& strUri, std::string& strReason)
{
    Close();
    InitLibrary();
    // Parsed here, so libmongoc logs nothing that could hold the account.
    bson_error_t error;
    mongoc_uri_t* pUri = mongoc_uri_new_with_error(strUri.c_str(), &error);
    if (pUri)
    {
        m_pClient = mongoc_client_new_from_uri(pUri);
        mongoc_uri_destroy(pUri);
    }
    // Covers both an address that does not parse and a client that could not be created. Since
    // Close ran first, no earlier client remains after a failure.
    if (!m_pClient)
    {
        strReason = "the MongoDB address, port or account cannot make a client";
        return false;
    }
    return true;
}

void EKMongoClient::Close()
{
    if (m_pClient)
        mongoc_client_destroy(static_cast<mongoc_client_t*>(m_pClient));
    m_pClient = nullptr;
}

} // namespace EKC
