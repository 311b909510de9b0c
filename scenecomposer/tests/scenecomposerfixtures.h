// Small helpers shared by SceneComposer's tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ekgeomodel.h"
#include "ekstring.h"

namespace ScTest {

inline EKC::EKString Ek(const QString& path)
{
    return EKC::EKString(path.toUtf8().constData());
}

inline std::vector<unsigned char> ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

inline uint64_t GetU64(const std::vector<unsigned char>& bytes, size_t pos)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(bytes.at(pos + i)) << (8 * i);
    return v;
}

inline uint32_t GetU32(const std::vector<unsigned char>& bytes, size_t pos)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(bytes.at(pos + i)) << (8 * i);
    return v;
}

// Names in a folder other than "." and "..".
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The model saved at the path, read back; null when there is none.
inline std::unique_ptr<EKC::EKGeoModel> ReadModel(const EKC::EKString& path)
{
    std::unique_ptr<EKC::EKGeoModel> model(new EKC::EKGeoModel);
    if (!model->LoadDirectly(path))
        return nullptr;
    return model;
}

} // namespace ScTest
