/*
 * APPDATA belongs to the whole process, so objects of this kind must nest, and the default paths
 * are recomputed after each change of it.
 */
#include "tempappdata.h"

#include "ekfile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace TestSupport {

TempAppData::TempAppData()
    : m_dir(QDir::homePath() + QStringLiteral("/appdata-XXXXXX")),
      m_hadAppData(qEnvironmentVariableIsSet("APPDATA")),
      m_oldAppData(qgetenv("APPDATA"))
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "TempAppData could not create a folder: " << m_dir.errorString().toStdString();
    qputenv("APPDATA", QFile::encodeName(m_dir.path()));
    EKC::EKFile::InitDefaultPaths();
}

TempAppData::~TempAppData()
{
    // A variable that was unset is removed again, not set to an empty value. The folder itself
    // goes later, with m_dir.
    if (m_hadAppData)
        qputenv("APPDATA", m_oldAppData);
    else
        qunsetenv("APPDATA");
    EKC::EKFile::InitDefaultPaths();
}

QString TempAppData::Path() const
{
    return m_dir.path();
}

} // namespace TestSupport
