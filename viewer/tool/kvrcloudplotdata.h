#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace EKC {
class EKColor3;
class EKFeatureArray;
class EKPoint3d;
} // namespace EKC

namespace KVR {

struct KVRResultData;

// A drawn feature (marker, line or polygon) as the cloud drive stores it: texts and numbers
// sent as the "clouddata.*" form keys of a plot upload. A reset record is empty and all zero.
struct KVRCloudPlotData
{
    QString stateId; // always sent empty
    QString featureName;
    QString featureText;
    QString points;
    QString remark;
    QString iconPath;
    int featureType = 0; // 0 marker, 1 line, 2 polygon
    int altitudeMode = 0;
    int iconScale = 0;
    int textScale = 0;
    QString fillColor;
    QString outColor;
    QString font;
    int fontSize = 0;
    float lineWidth = 0.0f;
    int lineType = 0;

    // Every vertex as "%.10f,%.10f,%.10f" (x, y, z), joined by ";".
    static QString PointsText(const EKC::EKPoint3d* points, int count);
    // "#aarrggbb", two lower-case hexadecimal digits each.
    static QString ColorText(const EKC::EKColor3& color);

    // The "clouddata.*" keys and their texts, in the order of the upload form.
    void AppendFormFields(QList<QPair<QString, QString>>& form) const;
};

// Appends the feature of a plot node (node type 4; other nodes append nothing), rebuilt from its
// texts as a marker (dataKind 0), line (1 or 3), polygon (2), or without geometry (any other
// kind). The feature is sunk: the caller holds its one reference (EKC::ReleaseFeatures).
void AppendPlotFeature(const KVRResultData& node, int dataKind, EKC::EKFeatureArray& features);

} // namespace KVR
