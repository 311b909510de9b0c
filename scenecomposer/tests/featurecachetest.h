// The temporary folder and tile paths of the feature cache tests.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "ekfile.h"
#include "ekstring.h"

namespace ScTest {

class FeatureCacheTest
{
protected:
    EKC::EKString PathOf(const char* name) const { return QDir(m_dir.path()).filePath(name).toStdString(); }
    EKC::EKString Tile(const char* description, int level, int row, int col) const
    {
        EKC::EKString path;
        path.Format("%s%d/%d/%d.xft", EKC::EKFile::GetDir(PathOf(description)).Cstr(), level, row, col);
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace ScTest
