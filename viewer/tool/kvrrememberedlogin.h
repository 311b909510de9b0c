#pragma once

#include <QString>

namespace KVR {

// The user who logged in last on this machine and that user's choices, read from the rows of
// remembered logins in the user configuration database. Account names are kept enciphered
// there; passwords never: a remembered password lives in the secret store, keyed by the
// account. Rows of older versions that still hold an enciphered password are read, and lose
// that password at the row's next write.
class KVRRememberedLogin
{
public:
    // The secret store service of remembered login passwords.
    static const char* const kSecretService; // "OrvantaViewer/login"

    // Reads the last user, creating the table (from the legacy one) on first use.
    KVRRememberedLogin();

    void MigrateLegacyTable();
    void ReadLatestUser();
    void ReadLegacyLatestUser();

    // Writes the row of an account that has just logged in and makes it the latest user. The
    // password goes to the secret store; when the store cannot keep it, the row says "not
    // remembered". remember 0 also forgets a password kept earlier.
    static void RecordUser(const QString& strAccount, const QString& strPassword, int nRememberPassword,
                           int nAutoLogin);

    const QString& GetUserName() const { return m_strUserName; }
    const QString& GetPassword() const { return m_strPassword; }
    bool IsRememberPassword() const { return m_bRememberPassword; }
    bool IsAutoLogin() const { return m_bAutoLogin; }

private:
    // Reads the rows of a last-user query into the members; false when the probe fails.
    bool ReadLatest(const QString& strTable, bool bEnciphered);
    // Puts the password into the secret store; false (one log line) when it is not kept there.
    static bool KeepPassword(const QString& strAccount, const QString& strPassword);

    QString m_strUserName;
    QString m_strPassword;
    bool m_bRememberPassword = true;
    bool m_bAutoLogin = true;
};

} // namespace KVR
