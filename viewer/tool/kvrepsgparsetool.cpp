/*
 * Finds coordinate systems in a text table and takes WKT text apart by plain string cutting,
 * without a real WKT parser. FindEntry reads the table afresh on each lookup and asks a predicate,
 * ByCode or ByName, about each line. Lookup and WritePrj sit on top of it and differ in how they
 * report an unreadable table. The table path is the only state kept between calls.
 */
#include "tool/kvrepsgparsetool.h"

#include "dialog/kvrprompt.h"
#include "ekfile.h"

#include <QDebug>
#include <QFile>
#include <QStringList>

#include <functional>
#include <optional>

namespace KVR {

namespace {

// Empty means the default table. No lock guards it, so it must not be changed while another thread
// is looking something up.
QString g_strTablePath;

// One table line split at its first ";"; a line without one is code and WKT at once. Kept as
// bytes: a lookup by name converts only the names, not every WKT of the table.
struct TableEntry
{
    QByteArray code;
    QByteArray wkt;

    QString Name() const
    {
        // Only the bytes up to the first comma are decoded. EntryName then finds no comma, and
        // left(-1) keeps the whole string, so the result is the same as for the full WKT.
        const int comma = wkt.indexOf(',');
        return KVREPSGParseTool::EntryName(QString::fromLocal8Bit(comma < 0 ? wkt : wkt.left(comma)));
    }
};

TableEntry SplitLine(const QByteArray& line)
{
    const int separator = line.indexOf(';');
    if (separator < 0)
        return {line, line};
    // Only the first ";" separates: "4326;GEOGCS[..." gives the code "4326", and later semicolons
    // stay in the WKT.
    return {line.left(separator), line.mid(separator + 1)};
}

// The WKT of the first entry that matches, "" when none; nullopt when the table cannot be read.
std::optional<QString> FindEntry(const std::function<bool(const TableEntry&)>& matches, bool bStopAtEmptyLine)
{
    QFile file(KVREPSGParseTool::GetTablePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // readLine keeps the line ending. Dropping "\n" and then "\r" lets CRLF tables work too; a
        // leftover "\r" would hide empty lines and end up in the WKT.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            if (bStopAtEmptyLine)
                break;
            continue;
        }
        const TableEntry entry = SplitLine(line);
        if (matches(entry))
            return QString::fromLocal8Bit(entry.wkt);
    }
    return QString();
}

QString Lookup(const std::function<bool(const TableEntry&)>& matches, bool bStopAtEmptyLine)
{
    const std::optional<QString> wkt = FindEntry(matches, bStopAtEmptyLine);
    if (!wkt)
        qDebug() << QStringLiteral("打开SRID.csv配置文件失败，请检查该文件是否存在");
    // Callers get "" both for an unreadable table and for no match; only the log tells them apart.
    return wkt.value_or(QString());
}

bool ByCode(const TableEntry& entry, const QByteArray& code)
{
    // Bytes are compared without trimming, so " 4326" or "04326" does not find "4326".
    return entry.code == code;
}

bool ByName(const TableEntry& entry, const QString& strName)
{
    return entry.Name().compare(strName, Qt::CaseInsensitive) == 0;
}

bool WritePrj(const std::function<bool(const TableEntry&)>& matches, const QString& strPrjPath)
{
    const std::optional<QString> wkt = FindEntry(matches, true);
    if (!wkt) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("投影配置文件丢失,请联系软件开发商"));
        return false;
    }
    // Also covers a matching line with nothing after its ";", so an empty .prj is never written.
    if (wkt->isEmpty())
        return false;
    // Uses the local 8-bit encoding, the same one the table, ParsePrjFile and ReadPrjFile are
    // decoded with. Changing one means changing all.
    const QByteArray bytes = wkt->toLocal8Bit() + '\n';
    return EKC::EKFile::WriteReplacing(EKC::EKString(strPrjPath.toUtf8().constData()), bytes.constData(),
                                       size_t(bytes.size()));
}

// The value of one PARAMETER clause: the text between its first "," and its first "]".
QString ParameterValue(const QString& clause)
{
    const int comma = clause.indexOf(QLatin1Char(','));
    const int bracket = clause.indexOf(QLatin1Char(']'));
    // A missing bracket is -1 and so never exceeds the comma's index; one comparison covers both a
    // missing and a misplaced bracket.
    if (comma < 0 || bracket <= comma)
        return QString();
    return clause.mid(comma + 1, bracket - comma - 1);
}

} // namespace

QString KVREPSGParseTool::GetTablePath()
{
    if (!g_strTablePath.isEmpty())
        return g_strTablePath;
    // Joined without a separator, so this relies on the application path ending in one.
    return QString::fromUtf8(EKC::EKFile::GetAppPath().Cstr()) + QStringLiteral("Resource/SRID.csv");
}

void KVREPSGParseTool::SetTablePath(const QString& strPath)
{
    g_strTablePath = strPath;
}

QString KVREPSGParseTool::GetProjectionByEPSG(const QString& strCode)
{
    const QByteArray code = strCode.toLocal8Bit();
    return Lookup([&](const TableEntry& entry) { return ByCode(entry, code); }, false);
}

QString KVREPSGParseTool::UpdateProjection(const QString& strName)
{
    return Lookup([&](const TableEntry& entry) { return ByName(entry, strName); }, true);
}

bool KVREPSGParseTool::CreatePrjFileByEPSG(const QString& strCode, const QString& strPrjPath)
{
    const QByteArray code = strCode.toLocal8Bit();
    return WritePrj([&](const TableEntry& entry) { return ByCode(entry, code); }, strPrjPath);
}

bool KVREPSGParseTool::CreatePrjFileByName(const QString& strName, const QString& strPrjPath)
{
    return WritePrj([&](const TableEntry& entry) { return ByName(entry, strName); }, strPrjPath);
}

QString KVREPSGParseTool::EntryName(const QString& strWkt)
{
    // PROJCS[" and GEOGCS[" are both 8 characters long, so PROJCS["WGS 84 / UTM zone 50N",...
    // becomes WGS 84 / UTM zone 50N" here, and the chop removes the closing quote. A keyword of
    // another length would be cut in the wrong place.
    QString name = strWkt.left(strWkt.indexOf(QLatin1Char(','))).mid(8);
    name.chop(1);
    return name;
}

void KVREPSGParseTool::ParseProjection(const QString& strWkt, KVRProjectionInfo& info)
{
    // Filled separately and assigned at the end, so no value of an earlier parse survives in info.
    KVRProjectionInfo parsed;
    const QString name = EntryName(strWkt);
    // In "WGS 84 / UTM zone 50N" the slash is at 7: left(6) gives "WGS 84" and mid(9) gives "UTM
    // zone 50N". A slash at 0 needs the qMax, because left(-1) would return the whole name.
    const int slash = name.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        parsed.m_strCoordinateSystem = name;
        parsed.m_strProjection = QStringLiteral("无");
    } else {
        // The blanks around " / " are dropped with the slash, whatever they are.
        parsed.m_strCoordinateSystem = name.left(qMax(0, slash - 1));
        parsed.m_strProjection = name.mid(slash + 2);
    }
    const QStringList clauses = strWkt.split(QStringLiteral("PARAMETER"));
    QString* values[] = {&parsed.m_strLatitudeOfOrigin, &parsed.m_strCentralMeridian, &parsed.m_strScaleFactor,
                         &parsed.m_strFalseEasting, &parsed.m_strFalseNorthing};
    // clauses[0] is the text before the first PARAMETER, hence the start at 1. Values are assigned
    // by position and the parameter names are not looked at; with fewer than five clauses the
    // remaining fields keep their initial state.
    for (int k = 1; k <= 5 && k < clauses.size(); ++k)
        *values[k - 1] = ParameterValue(clauses[k]);
    info = parsed;
}

bool KVREPSGParseTool::ParsePrjFile(const QString& strPrjPath, KVRProjectionInfo& info)
{
    QFile file(strPrjPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ParseProjection(QString::fromLocal8Bit(file.readAll()), info);
    return true;
}

QString KVREPSGParseTool::ReadPrjFile(const QString& strPrjPath)
{
    QFile file(strPrjPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace KVR
