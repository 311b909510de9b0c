/*
 * Translates drawn features between the engine's objects and the texts the cloud drive stores. For
 * an upload, points and colours become text and AppendFormFields lists the record's fields as form
 * pairs. For display, AppendPlotFeature goes the other way: it parses a node's points once, builds
 * a marker, line or polygon from them with styles read from the node's texts, and adds the
 * finished feature to the caller's array. Unreadable numbers and colours fall back to defaults, so
 * a damaged text does not stop the feature from being built.
 */
#include "tool/kvrcloudplotdata.h"

#include "tool/kvrresultdata.h"

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpoint.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace KVR {

namespace {

EKC::EKString ToEKString(const QString& text)
{
    return EKC::EKString(text.toUtf8().toStdString());
}

// A field of a points text as a number; 0 when it is none (or not finite).
double NumberOrZero(const char* first, const char* last)
{
    while (first < last && std::isspace(uchar(*first)))
        ++first;
    while (last > first && std::isspace(uchar(last[-1])))
        --last;
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (first < last && *first == '+')
        ++first;
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    // The whole trimmed field must be consumed: " 12.5 " gives 12.5, while "12.5m" gives 0.
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value) ? value : 0.0;
}

// Vertices of a points text: parts split at ";" (one empty last part dropped), each part of at
// least three values split at "," giving one vertex; shorter parts are skipped.
std::vector<EKC::EKPoint3d> ParsePoints(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    std::vector<EKC::EKPoint3d> points;
    // One more than the number of separators is an upper bound, so the vector does not grow while
    // parsing.
    points.reserve(size_t(std::count(begin, end, ';')) + 1);
    for (const char* part = begin;;) {
        const char* partEnd = std::find(part, end, ';');
        // A text ending in ";" leaves one empty last part, which does not count.
        if (part == end && part != begin)
            break;
        // fields holds the start of up to four values; the fourth is needed just to find where the
        // third ends. In "1,2,3,4" count reaches 4 and the third value stops before the last
        // comma, while in "1,2,3" it runs to partEnd. Further values are ignored.
        const char* fields[4] = {part, nullptr, nullptr, nullptr};
        int count = 1;
        for (const char* at = part; count < 4 && (at = std::find(at, partEnd, ',')) != partEnd; ++at)
            fields[count++] = at + 1;
        if (count >= 3) {
            const char* thirdEnd = count == 4 ? fields[3] - 1 : partEnd;
            points.emplace_back(NumberOrZero(fields[0], fields[1] - 1), NumberOrZero(fields[1], fields[2] - 1),
                                NumberOrZero(fields[2], thirdEnd));
        }
        // Tested after the part is handled, so the last part counts even without a closing ";",
        // and an empty text ends here with no vertex.
        if (partEnd == end)
            break;
        part = partEnd + 1;
    }
    return points;
}

int IntegerOr(const QString& text, int fallback)
{
    // The fallback covers an empty text only; a text that is no integer gives 0 from toInt.
    return text.isEmpty() ? fallback : text.toInt();
}

// The integer part of a number text; 0 when it is none.
int IntegerPart(const QString& text)
{
    bool ok = false;
    const double value = std::trunc(text.toDouble(&ok));
    // The range is checked before the cast, because converting an out-of-range double to int is
    // undefined. The negated form also catches NaN, for which both comparisons are false. "12.7"
    // gives 12 and "1e10" gives 0.
    if (!ok || !(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return 0;
    return int(value);
}

float WidthOrOne(const QString& text)
{
    if (text.isEmpty())
        return 1.0f;
    const float width = text.toFloat();
    // An empty text means width 1, but an unreadable or non-finite one gives 0.
    return std::isfinite(width) ? width : 0.0f;
}

// A colour text applied to colour; text the engine cannot read leaves it as it was.
void ApplyColor(const QString& text, EKC::EKColor3& color)
{
    if (!text.isEmpty())
        color.FromARGBString(ToEKString(text));
}

EKC::EKSimpleLineStyle3D LineStyle(const KVRResultData& node)
{
    EKC::EKSimpleLineStyle3D style;
    // The colour used when outColor is empty or unreadable; lines and polygon outlines share it
    // through this function.
    EKC::EKColor3 color(0.5f, 0.0f, 0.5f, 0.9f);
    ApplyColor(node.outColor, color);
    style.SetLineColor(color);
    style.SetLineWidth(WidthOrOne(node.lineWidth));
    style.SetLineType(IntegerOr(node.lineType, 0));
    return style;
}

std::unique_ptr<EKC::EKGeometry> MakeMarker(const KVRResultData& node, const std::vector<EKC::EKPoint3d>& points)
{
    EKC::EKTextStyle text;
    text.SetAlign(2);
    text.SetFontSize(IntegerPart(node.fontSize));
    text.SetFaceName(node.font.isEmpty() ? EKC::EKString("微软雅黑") : ToEKString(node.font));
    text.SetFontWeight(16);
    text.SetFontOutlineWeight(100);
    // The style's own colour is the starting value, so writing it back changes nothing when the
    // node names no colour.
    EKC::EKColor3 outline = text.GetOutLineColor();
    ApplyColor(node.outColor, outline);
    text.SetOutLineColor(outline);
    EKC::EKColor3 fore = text.GetForeColor();
    ApplyColor(node.fillColor, fore);
    text.SetForeColor(fore);

    EKC::EKMarkerStyle3D style;
    style.SetTextStyleCopy(&text);
    const EKC::EKString icon = ToEKString(node.iconUrl);
    // A path for which no file is found is replaced by the default icon of the "Common" module's
    // resources.
    style.SetIconPath(EKC::EKFile::IsExist(icon) ? icon
                                                 : EKC::EKFile::GetModulePath("Common") + "Resource/image/DefaultIcon.png");

    auto marker = std::make_unique<EKC::EKGeoMarker>();
    marker->SetStyleCopy(&style);
    // Only the first vertex places a marker; without vertices the position is left as constructed.
    if (!points.empty())
        marker->SetPosition(points.front());
    marker->SetText(ToEKString(node.featureText));
    return marker;
}

std::unique_ptr<EKC::EKGeometry> MakeLine(const KVRResultData& node, const std::vector<EKC::EKPoint3d>& points)
{
    auto line = std::make_unique<EKC::EKGeoPolyline3D>();
    line->AddPoints(points.data(), int(points.size()));
    const EKC::EKSimpleLineStyle3D style = LineStyle(node);
    line->SetStyleCopy(&style);
    return line;
}

std::unique_ptr<EKC::EKGeometry> MakePolygon(const KVRResultData& node, const std::vector<EKC::EKPoint3d>& points)
{
    auto polygon = std::make_unique<EKC::EKGeoPolygon3D>();
    polygon->AddPoints(points.data(), int(points.size()));
    const EKC::EKSimpleLineStyle3D outline = LineStyle(node);
    EKC::EKSimplePolygonStyle3D style;
    EKC::EKColor3 fill(0.78039f, 0.92941f, 0.8f, 0.8f);
    ApplyColor(node.fillColor, fill);
    style.SetFillColor(fill);
    style.SetOutlineStyleCopy(&outline);
    polygon->SetStyleCopy(&style);
    return polygon;
}

} // namespace

QString KVRCloudPlotData::PointsText(const EKC::EKPoint3d* points, int count)
{
    QString text;
    if (!points || count <= 0)
        return text;
    // An estimate for typical coordinates; the text still grows if the numbers are longer.
    text.reserve(count * 48);
    // Three 10-decimal numbers of any double magnitude fit.
    char buffer[3 * 330 + 4];
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(';');
        const int n = std::snprintf(buffer, sizeof buffer, "%.10f,%.10f,%.10f", points[i].x, points[i].y, points[i].z);
        // snprintf returns the length it wanted to write, which may exceed the buffer, so the
        // length is capped at what the buffer can hold.
        text += QLatin1String(buffer, qMin(n, int(sizeof buffer) - 1));
    }
    return text;
}

QString KVRCloudPlotData::ColorText(const EKC::EKColor3& color)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    color.GetRGBA(red, green, blue, alpha);
    char buffer[16];
    // Alpha is read last but written first: red 255, green 128, blue 0 and alpha 255 give
    // "#ffff8000".
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", alpha, red, green, blue);
    return QString::fromLatin1(buffer);
}

void KVRCloudPlotData::AppendFormFields(QList<QPair<QString, QString>>& form) const
{
    form.append({QStringLiteral("clouddata.stateid"), stateId});
    form.append({QStringLiteral("clouddata.featureName"), featureName});
    form.append({QStringLiteral("clouddata.featureText"), featureText});
    form.append({QStringLiteral("clouddata.points"), points});
    form.append({QStringLiteral("clouddata.remark"), remark});
    form.append({QStringLiteral("clouddata.iconurl"), iconPath});
    form.append({QStringLiteral("clouddata.featuretype"), QString::number(featureType)});
    form.append({QStringLiteral("clouddata.altitudemode"), QString::number(altitudeMode)});
    form.append({QStringLiteral("clouddata.iconscale"), QString::number(iconScale)});
    form.append({QStringLiteral("clouddata.textscale"), QString::number(textScale)});
    form.append({QStringLiteral("clouddata.fillcolor"), fillColor});
    form.append({QStringLiteral("clouddata.outcolor"), outColor});
    form.append({QStringLiteral("clouddata.font"), font});
    form.append({QStringLiteral("clouddata.fontsize"), QString::number(fontSize)});
    // Six significant digits hide the noise of widening a float to double: 0.1f is sent as "0.1",
    // not as 0.100000001.
    form.append({QStringLiteral("clouddata.linewidth"), QString::number(double(lineWidth), 'g', 6)});
    form.append({QStringLiteral("clouddata.linetype"), QString::number(lineType)});
}

void AppendPlotFeature(const KVRResultData& node, int dataKind, EKC::EKFeatureArray& features)
{
    if (node.nodeType != KVRCloudPlot)
        return;
    const std::vector<EKC::EKPoint3d> points = ParsePoints(node.points);

    std::unique_ptr<EKC::EKGeometry> geometry;
    switch (dataKind) {
    case 0:
        geometry = MakeMarker(node, points);
        break;
    case 1:
    case 3:
        geometry = MakeLine(node, points);
        break;
    case 2:
        geometry = MakePolygon(node, points);
        break;
    default:
        break;
    }

    auto feature = std::make_unique<EKC::EKFeature>();
    // Each plot node adds one feature, even for an unknown data kind, but the name, altitude mode
    // and remark are set only together with a geometry.
    if (geometry) {
        if (!node.nodeName.isEmpty())
            geometry->SetName(ToEKString(node.nodeName));
        // An empty mode text becomes -1, which keeps it apart from an explicit 0.
        geometry->SetAltitudeMode(IntegerOr(node.altitudeMode, -1));
        feature->SetDescription(ToEKString(node.remark));
        feature->SetGeometryDirectly(geometry.release());
    }
    // The unique_ptr gives up the feature before Sink, because from then on its reference count
    // decides its life.
    EKC::EKFeature* appended = feature.release();
    appended->Sink();
    features.Add(appended);
}

} // namespace KVR
