// EKNetGetch: blocking web requests to a file or to memory.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKRawData;

// HTTP(S) requests over libcurl, usable from any thread (each thread keeps its own handle and
// its open connections). method 0 is GET, 1 POST (postData as the body); headers are
// "Name: value" lines. A transfer that gets no data for timeoutSeconds
// (10 when not above 0) fails. The content is taken byte for byte whatever fileType says.
// Logged addresses never show their query, which may hold keys.
class EKNetGetch
{
public:
    // Downloads url into localPath + ".part" and renames that to localPath on HTTP 200 only;
    // otherwise the part file is removed and the answer is false.
    static bool RequestFile2(const EKString& url, const EKString& localPath, const EKString& user,
                             const EKString& password, int method = 0, int fileType = 1, int timeoutSeconds = 10,
                             const EKString& postData = EKString(), const EKStrings* pHeaders = nullptr);

    // 0 when the server answered 200 with a body, which then replaces data's content; else the
    // HTTP status received, or -1 when no answer came. data is left alone on failure.
    static int RequestData(EKRawData& data, const EKString& url, const EKString& user, const EKString& password,
                           int method = 0, int fileType = 1, int timeoutSeconds = 10,
                           const EKString& postData = EKString(), const EKStrings* pHeaders = nullptr);

    // RequestData for a GET, also giving libcurl's result code (0 when a transfer completed,
    // -1 when none started), so a time-out can be told from a refused connection. Failures are
    // not logged: the caller knows how often to report them.
    static int RequestDataWithCurlCode(EKRawData& data, const EKString& url, int timeoutSeconds, int& curlCode);
    // Whether a libcurl result code means that no server could be reached (refused, unknown host).
    static bool IsUnreachable(int curlCode);

    // The text with the user names, passwords and queries of its web addresses taken out.
    static EKString HideUrlSecrets(const EKString& text);

private:
    static int RequestInto(EKRawData& data, const EKString& url, const EKString& user, const EKString& password,
                           int method, int timeoutSeconds, const EKString& postData, const EKStrings* pHeaders,
                           int& curlCode, bool bLog);
};

} // namespace EKC
