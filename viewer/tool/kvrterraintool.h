#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "ekstring.h"

class QWidget;

namespace EKC {
class EKImageData;
class EKTerrain;
}

namespace KVR {

class KVREngine;

// What the viewer does to terrains and their data files outside the scene tree, and the texts
// shared by the terrain and transfer progress displays.
class KVRTerrainTool : public QObject
{
    Q_OBJECT
public:
    // The tool's message boxes belong to parent when it is a widget.
    KVRTerrainTool(KVREngine* pEngine, QObject* parent = nullptr);

    // The open-file filter for terrain data.
    static QString GetFileFilter();
    // ".zrp" pyramids holding terrain bags and one-band GeoTIFFs (".tif", ".tiff", any case)
    // are terrains; every other file is not.
    static bool IsTerrainFile(const QString& path);
    // The caption, then "." and the data file's extension when it has one.
    static void GetShowName(EKC::EKTerrain* pTerrain, EKC::EKString& name);

    // The paths not yet in the scene's terrain list, in order, into output; with tell, one
    // message names the base names of the others.
    void FilterExistingTerrains(const QStringList& paths, QStringList& output, bool tell);
    // Takes the terrain out of the scene and its dataset out of its data source; null does nothing.
    void RemoveTerrain(EKC::EKTerrain* pTerrain);

    // A duration as days, hours, minutes and seconds, leaving out zero parts ("1小时 1秒");
    // zero or less is "0秒".
    static QString TimeToText(qint64 seconds);

    // A 3-byte image of nWidth × nHeight becomes B, G, R, A with alpha 254 (format 21); an image
    // of another size or pixel size is left alone.
    static void RgbToRgba(int nWidth, int nHeight, EKC::EKImageData* pImage);
    // Composites the upper over the lower, both nSize × nSize pixels of 4 bytes, into the lower:
    // every byte b becomes upper × a / 255 + lower × (255 − a) / 255 with a the upper's alpha
    // (the alpha byte takes a in place of upper); null buffers change nothing.
    static void SuperposeImage(unsigned char* pLower, const unsigned char* pUpper, int nSize);

private:
    KVREngine* m_pEngine;
    QWidget* m_pParentWidget;
};

} // namespace KVR
