// A fresh application-data folder for one test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// Points APPDATA at a new empty folder and recomputes the engine's default paths; the
// destructor restores APPDATA and the paths and removes the folder.
class TempAppData
{
public:
    TempAppData();
    ~TempAppData();

    TempAppData(const TempAppData&) = delete;
    TempAppData& operator=(const TempAppData&) = delete;

    // The folder, no trailing "/".
    QString Path() const;

private:
    QTemporaryDir m_dir;
    bool m_hadAppData;
    QByteArray m_oldAppData;
};

} // namespace TestSupport
