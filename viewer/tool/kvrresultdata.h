#pragma once

#include <QList>
#include <QString>

namespace KVR {

// Kinds of cloud nodes; the numbers are the "nodeType" of replies and requests.
enum KVRCloudNodeType {
    KVRCloudLayerFolder = 1, // also the user's root folder and the layer root folder
    KVRCloudLayerFile = 2,   // one uploaded zip archive
    KVRCloudPlotFolder = 3,  // also the plot root folder
    KVRCloudPlot = 4         // one drawn feature
};

// One cloud node (folder, file or plot) as the web server describes it. The plot fields are
// texts of a node of type 4, in the encodings of KVRCloudPlotData.
struct KVRResultData
{
    QString altitudeMode;     // "altitudemode"
    QString remark;           // "bhremark"
    QString featureName;      // "featureName"
    QString featureText;      // "featureText"
    QString featureType;      // "featuretype": 0 marker, 1 or 3 line, 2 polygon
    QString fillColor;        // "fillcolor", "#aarrggbb"
    QString font;             // "font"
    QString fontSize;         // "fontsize"
    QString guid;             // "guid"
    QString iconScale;        // "iconscale"
    QString iconUrl;          // "iconurl": a local file path
    QString lineType;         // "linetype"
    QString lineWidth;        // "linewidth"
    QString nodeName;         // "nodeName"
    int nodeType = 0;         // "nodeType", a KVRCloudNodeType
    QString outColor;         // "outcolor", "#aarrggbb"
    QString parentGuid;       // "parentGuid"
    QString points;           // "points"
    QString textScale;        // "textscale"
    QString childFolderCount; // "childfoldercount"
};

// The logged-in user's account record, from the web server's "userInfo" or the user centre.
struct KVRCloudUserInfo
{
    QString guid;
    QString headImage; // an address of the picture
    QString phone;
    QString userName;
    QString name;
    QString email;
    QString company;
    QString address;
    QString industry;
    QString points;
    QString invitationCode;
    QString regiDate;
    QString invitationCodeUsedTimes;
    QString totalSpace;
    QString usedSpace;
};

// The user's storage figures, integers in decimal in the server's unit.
struct KVRCloudStorage
{
    QString totalSpace;
    QString usedSpace;
};

// One share: its code, what it shares and the shared nodes (name, GUID and node type only).
struct KVRShareInfo
{
    QString shareCode;
    QString shareObjectType; // 1 plots, 2 files
    QString shareType;
    QString shareLength;
    QList<KVRResultData> shareContent;
};

// A name search below a folder.
struct KVRCloudSearchParam
{
    QString parentGuid;
    QString nodeName;
    QString pageIndex;
    QString count;
    QString nodeType;
};

} // namespace KVR
