/*
 * Fills the built-in map definitions with the server addresses of the settings and writes them to
 * disk. NetPath is the one source of an address: Document inserts it, and Restore compares it with
 * what ReadNetPath finds in the existing file. A changed setting therefore shows up as a
 * difference, and the next Restore rewrites that definition even without bAll.
 */
#include "tool/kvrgooglemapsources.h"

#include "tool/kvronlinesettings.h"

#include "ekfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace KVR {

namespace {

// Has to match the resource text exactly, otherwise the replacement in Document finds nothing and
// the address is not inserted.
const char* const kEmptyNetPath = "<NetPath></NetPath>";

QTextCodec* Gb18030()
{
    return QTextCodec::codecForName("GB18030");
}

bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
    if (EKC::EKFile::WriteReplacing(EKC::EKString(strPath.toUtf8().constData()), bytes.constData(),
                                    size_t(bytes.size())))
        return true;
    qWarning() << "Cannot write the built-in map source" << strPath;
    return false;
}

QByteArray ResourceBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QStringList KVRGoogleMapSources::Names()
{
    return {QStringLiteral("谷歌影像"), QStringLiteral("谷歌卫星"), QStringLiteral("谷歌地形")};
}

QString KVRGoogleMapSources::NetPath(const QString& strName)
{
    if (strName == QStringLiteral("谷歌卫星")) {
        const QString base = KVROnlineSettings::GoogleMapTileServerBaseUrl();
        // The path is appended without a separator, so the base has to end with "/". The %d
        // markers stay in the address as text.
        return base.isEmpty() ? base : base + QStringLiteral("vt/lyrs=s&hl=zh-CN&x=%d&y=%d&z=%d");
    }
    return Names().contains(strName) ? KVROnlineSettings::GoogleEarthServerBaseUrl() : QString();
}

QByteArray KVRGoogleMapSources::Document(const QString& strName)
{
    if (!Names().contains(strName))
        return QByteArray();
    const QByteArray resource = ResourceBytes(QStringLiteral(":/Resources/Resources/%1.zrc").arg(strName));
    QString text = Gb18030()->toUnicode(resource);
    // Escaping turns each "&" of the address into "&amp;", which XML requires. The XML reader in
    // ReadNetPath undoes this, so Restore compares plain addresses.
    text.replace(QLatin1String(kEmptyNetPath),
                 QStringLiteral("<NetPath>%1</NetPath>").arg(NetPath(strName).toHtmlEscaped()));
    return Gb18030()->fromUnicode(text);
}

QString KVRGoogleMapSources::ReadNetPath(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    // Continuing at DataDefine descends into it. Other elements are skipped whole, so a NetPath
    // nested inside one of them is not found.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("DataDefine"))
            continue;
        if (reader.name() == QLatin1String("NetPath"))
            return reader.readElementText();
        reader.skipCurrentElement();
    }
    return QString();
}

bool KVRGoogleMapSources::Restore(const QString& strFolder, const QString& strIconPath, bool bAll)
{
    // WriteFile stands before "&& ok" below, so one failed write is remembered but does not keep
    // the remaining files from being written.
    bool ok = true;
    for (const QString& name : Names()) {
        const QString path = strFolder + QLatin1Char('/') + name + QStringLiteral(".zrc");
        if (bAll || !QFileInfo::exists(path) || ReadNetPath(path) != NetPath(name))
            ok = WriteFile(path, Document(name)) && ok;
    }
    if (bAll || !QFileInfo::exists(strIconPath))
        ok = WriteFile(strIconPath, ResourceBytes(QStringLiteral(":/Images/kvr_icon/onLinemap/google.png"))) && ok;
    return ok;
}

} // namespace KVR
