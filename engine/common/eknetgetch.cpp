/*
 * Runs blocking HTTP requests through one routine, Perform, which sets up the calling thread's
 * curl handle, feeds the body to a write callback and reduces the outcome to an HTTP status or
 * kNoAnswer. Downloads stream into a part file that takes the target's name only once it is
 * complete. Requests to memory collect the body in a string and touch the caller's data only after
 * a 200 with content. Addresses go through HideUrlSecrets before they reach the log.
 */
#include "eknetgetch.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "ekfile.h"
#include "ekrawdata.h"

namespace EKC {

namespace {

const int kDefaultTimeoutSeconds = 10;
// Negative, so it cannot be taken for an HTTP status or for the 0 with which RequestData reports
// success.
const long kNoAnswer = -1;

void EnsureCurl()
{
    // The global set-up must be finished before a handle is made; call_once makes other threads
    // wait while the first one runs it.
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Frees what libcurl hands out when a request ends, however it ends.
struct CurlDeleter
{
    void operator()(CURL* pCurl) const { curl_easy_cleanup(pCurl); }
};

struct SlistDeleter
{
    void operator()(curl_slist* pList) const { curl_slist_free_all(pList); }
};

// Where a download goes, and whether writing it failed.
struct FileSink
{
    FILE* pFile = nullptr;
    bool bFailed = false;
};

size_t WriteToString(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    static_cast<std::string*>(pUser)->append(pData, nSize * nCount);
    // libcurl takes any count other than the one it offered as an error and aborts the transfer.
    return nSize * nCount;
}

size_t WriteToFile(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    FileSink* pSink = static_cast<FileSink*>(pUser);
    const size_t nWritten = std::fwrite(pData, 1, nSize * nCount, pSink->pFile);
    if (nWritten != nSize * nCount)
        pSink->bFailed = true;
    // A short count, as on a full disk, makes libcurl stop the transfer, so Perform answers
    // kNoAnswer as well.
    return nWritten;
}

// This thread's handle, its options reset: its connections stay open for the next request to
// the same server, and no handle is shared between threads.
CURL* ThreadCurl()
{
    EnsureCurl();
    // Freed when its thread ends. If curl_easy_init fails the pointer stays null, and the next
    // request tries again.
    thread_local std::unique_ptr<CURL, CurlDeleter> t_curl;
    if (!t_curl)
        t_curl.reset(curl_easy_init());
    else
        curl_easy_reset(t_curl.get());
    return t_curl.get();
}

const char* MethodName(int method)
{
    return method == 1 ? "POST" : "GET";
}

// Runs one request with the body going to write(sink); the HTTP status, or kNoAnswer.
// libcurl's own result goes to *pCurlCode when asked for (-1 when the request never started).
long Perform(const EKString& url, const EKString& user, const EKString& password, int method, int timeoutSeconds,
             const EKString& postData, const EKStrings* pHeaders, curl_write_callback write, void* pSink,
             int* pCurlCode = nullptr, bool bLog = true)
{
    // Set before the first early return, so that a request that never starts reports -1.
    if (pCurlCode)
        *pCurlCode = -1;
    const EKString safeUrl = EKNetGetch::HideUrlSecrets(url);
    if (method != 0 && method != 1)
    {
        EKFile::WriteLogInfo("EKNetGetch: request method %d unknown for %s", method, safeUrl.Cstr());
        return kNoAnswer;
    }
    CURL* pCurl = ThreadCurl();
    if (!pCurl)
    {
        EKFile::WriteLogInfo("EKNetGetch: libcurl cannot start a request");
        return kNoAnswer;
    }
    // One value limits both the connecting and a stall later on; 0 or -5 becomes 10 seconds.
    const long timeout = timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds;
    const EKString agent = "Orvanta/" + EKFile::GetProductVersion();

    curl_easy_setopt(pCurl, CURLOPT_URL, url.Cstr());
    // No signals: requests run on worker threads.
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    // libcurl can speak other protocols too, such as file and ftp; the first address and the
    // redirects are limited separately.
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, agent.Cstr());
    curl_easy_setopt(pCurl, CURLOPT_ACCEPT_ENCODING, "");
    // A stalled transfer fails; a slow but moving one may take as long as it needs.
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Works together with the limit above: a transfer that stays below 1 byte per second for this
    // many seconds is aborted.
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, pSink);
    if (!user.IsEmpty() || !password.IsEmpty())
    {
        curl_easy_setopt(pCurl, CURLOPT_USERNAME, user.Cstr());
        curl_easy_setopt(pCurl, CURLOPT_PASSWORD, password.Cstr());
    }
    if (method == 1)
    {
        curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // without it libcurl would measure the body up to its first zero byte.
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE, (long)postData.GetLength());
        curl_easy_setopt(pCurl, CURLOPT_COPYPOSTFIELDS, postData.Cstr());
    }
    // Declared outside the block because libcurl does not copy the list, which has to live until
    // the transfer is over.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (pHeaders)
    {
        curl_slist* pList = nullptr;
        for (EKint i = 0; i < pHeaders->GetSize(); ++i)
        {
            curl_slist* pLonger = curl_slist_append(pList, (*pHeaders)[i].Cstr());
            if (!pLonger)
            {
                // A failed append leaves the old list as it was, and no smart pointer owns it yet,
                // so it is freed by hand.
                curl_slist_free_all(pList);
                return kNoAnswer;
            }
            pList = pLonger;
        }
        headers.reset(pList);
        curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, headers.get());
    }

    const CURLcode rc = curl_easy_perform(pCurl);
    if (pCurlCode)
        *pCurlCode = (int)rc;
    long status = 0;
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &status);
    // The result code counts before the status: a transfer cut off after a 200 header still has
    // status 200, but its body is incomplete.
    if (rc != CURLE_OK)
    {
        // libcurl's own message may repeat the address; its generic text does not.
        if (bLog)
            EKFile::WriteLogInfo("EKNetGetch: %s %s failed: %s", MethodName(method), safeUrl.Cstr(), curl_easy_strerror(rc));
        return kNoAnswer;
    }
    if (status != 200 && bLog)
        EKFile::WriteLogInfo("EKNetGetch: %s %s answered %ld", MethodName(method), safeUrl.Cstr(), status);
    // The status is 0 when no response code was received.
    return status > 0 ? status : kNoAnswer;
}

} // namespace

bool EKNetGetch::RequestFile2(const EKString& url, const EKString& localPath, const EKString& user,
                              const EKString& password, int method, int, int timeoutSeconds,
                              const EKString& postData, const EKStrings* pHeaders)
{
    if (url.IsEmpty() || localPath.IsEmpty())
    {
        EKFile::WriteLogInfo("EKNetGetch: a download needs an address and a target path");
        return false;
    }
    // The part file lies beside its target, so the rename stays within one directory, and an
    // existing file at localPath is left alone until then.
    const EKString partPath = localPath + ".part";
    FileSink sink;
    sink.pFile = std::fopen(partPath.Cstr(), "wb");
    if (!sink.pFile)
    {
        EKFile::WriteLogInfo("EKNetGetch: cannot write %s", partPath.Cstr());
        return false;
    }
    const long status = Perform(url, user, password, method, timeoutSeconds, postData, pHeaders, WriteToFile, &sink);
    // Closing writes out what is still buffered, so a write error may show only here. It has to
    // come before the rename.
    const bool bClosed = std::fclose(sink.pFile) == 0;
    if (status == 200 && bClosed && !sink.bFailed)
    {
        if (std::rename(partPath.Cstr(), localPath.Cstr()) == 0)
            return true;
        EKFile::WriteLogInfo("EKNetGetch: cannot move the download to %s", localPath.Cstr());
    }
    else if (status == 200)
    {
        EKFile::WriteLogInfo("EKNetGetch: writing %s failed", partPath.Cstr());
    }
    // Every failure after the part file was opened ends here, including a failed rename.
    std::remove(partPath.Cstr());
    return false;
}

int EKNetGetch::RequestData(EKRawData& data, const EKString& url, const EKString& user, const EKString& password,
                            int method, int, int timeoutSeconds, const EKString& postData,
                            const EKStrings* pHeaders)
{
    int curlCode = 0;
    return RequestInto(data, url, user, password, method, timeoutSeconds, postData, pHeaders, curlCode, true);
}

int EKNetGetch::RequestDataWithCurlCode(EKRawData& data, const EKString& url, int timeoutSeconds, int& curlCode)
{
    return RequestInto(data, url, EKString(), EKString(), 0, timeoutSeconds, EKString(), nullptr, curlCode, false);
}

bool EKNetGetch::IsUnreachable(int curlCode)
{
    // A time-out is not among these codes, nor is the -1 of a request that never started.
    return curlCode == CURLE_COULDNT_CONNECT || curlCode == CURLE_COULDNT_RESOLVE_HOST ||
           curlCode == CURLE_COULDNT_RESOLVE_PROXY;
}

int EKNetGetch::RequestInto(EKRawData& data, const EKString& url, const EKString& user, const EKString& password,
                            int method, int timeoutSeconds, const EKString& postData, const EKStrings* pHeaders,
                            int& curlCode, bool bLog)
{
    curlCode = -1;
    if (url.IsEmpty())
    {
        EKFile::WriteLogInfo("EKNetGetch: a request needs an address");
        return (int)kNoAnswer;
    }
    std::string body;
    const long status = Perform(url, user, password, method, timeoutSeconds, postData, pHeaders, WriteToString, &body,
                                &curlCode, bLog);
    // A 200 without a body returns 200, which callers must treat as a failure because only 0 means
    // success. A 404 returns 404 and its error page is dropped.
    if (status != 200 || body.empty())
        return (int)status;
    data.SetDataCopy((const unsigned char*)body.data(), (unsigned int)body.size());
    data.SetFormat(EKString());
    return 0;
}

// Copies the text and shortens each address in it: after the "://", u:p@h/a?k=1 becomes h/a. Text
// without an address comes back unchanged.
EKString EKNetGetch::HideUrlSecrets(const EKString& text)
{
    const std::string& in = text.Str();
    std::string out;
    out.reserve(in.size());
    size_t pos = 0;
    while (pos < in.size())
    {
        const size_t sep = in.find("://", pos);
        if (sep == std::string::npos)
        {
            out.append(in, pos, std::string::npos);
            break;
        }
        // The address runs to the next blank, quote or angle bracket.
        size_t end = sep + 3;
        while (end < in.size() && !std::isspace((unsigned char)in[end]) && in[end] != '"' && in[end] != '\'' &&
               in[end] != '<' && in[end] != '>')
            ++end;
        out.append(in, pos, sep + 3 - pos);
        std::string rest = in.substr(sep + 3, end - sep - 3);
        // The query goes first, so that a slash or @ inside it cannot mislead the searches below.
        const size_t query = rest.find_first_of("?#");
        if (query != std::string::npos)
            rest.erase(query);
        const size_t slash = rest.find('/');
        // Looks for the last @ before the first slash: a password that contains an @ is removed
        // whole, while an @ in the path stays.
        const size_t at = rest.rfind('@', slash);
        if (at != std::string::npos)
            rest.erase(0, at + 1);
        out += rest;
        pos = end;
    }
    return EKString(out);
}

} // namespace EKC
