// EKKmlSourcePlugin: reads KML documents and KMZ archives into engine features.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <kml/dom.h>
#include <kml/engine/kml_file.h>

#include "ekfile.h"
#include "ekvectorsource.h"

namespace kmlengine {
class KmzFile;
}

namespace EKC {

class EKFeature;
class EKFeatureFolder;
class EKFeatureList;
class EKExtrudeStyle;
class EKGeoModel;
class EKGeometry;
class EKSimplePolygonStyle3D;

// The vector source of ".kml" and ".kmz" files.
class EKKmlSourcePlugin : public EKVectorSource
{
public:
    EKKmlSourcePlugin();
    ~EKKmlSourcePlugin() override;

    EKString GetPuginName() override;
    // Empties the style registries and the ID counter; the held list and the opened flag stay.
    void Release() override;
    EKFeatureList* Read(const EKString& strPath, const EKString& strProjection) override;
    using EKVectorSource::SaveFeaturesAs;
    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        EKVectorProgressFunc pfnProgress, void* pUserData) override;

    // "files/" style prefixing of a relative path with "." and ".." folded; a path climbing
    // above the folder keeps only its file name.
    static EKString AddOneFolderToPath(const EKString& strPath, const EKString& strFolder, bool bIsFile);

private:
    // "/"-separated parts with "." and ".." folded, joined by "/"; false when the path climbs
    // above where it starts.
    static bool FoldRelativePath(const std::string& strPath, std::string& strFolded);
    static std::string SafeEntryPath(std::string name);
    EKFeatureList* ReadKml(const char* pData, size_t nLength);
    // Writes the archive's non-KML entries below the data folder; false when a KML entry fails.
    bool UnpackKmz(const std::string& strBytes, std::string& strKml);
    EKFeatureList* ReadKmlFromElem(const kmldom::ElementPtr& root);
    static kmldom::FeaturePtr GetRootFeature(const kmldom::ElementPtr& element);
    // A new folder or feature for a KML feature, numbered and filled; null for other kinds.
    EKFeature* ReadKmlItem(const kmldom::FeaturePtr& kmlFeature);
    void ReadKmlContainer(const kmldom::ContainerPtr& container, EKFeatureFolder* pFolder);
    void ReadKmlPlacemark(const kmldom::PlacemarkPtr& placemark, EKFeature* pFeature);
    void ReadKmlOverlay(const kmldom::OverlayPtr& overlay, EKFeature* pFeature);
    EKGeometry* ReadKmlGeometry(const kmldom::GeometryPtr& geometry);
    EKGeometry* ReadKmlModel(const kmldom::ModelPtr& model);
    void ReadKmlStyle(const kmldom::PlacemarkPtr& placemark, EKGeometry* pGeometry);
    void GetKmlStyle(const kmldom::PlacemarkPtr& placemark, kmldom::StylePtr& normal, kmldom::StylePtr& highlight);
    kmldom::StylePtr FindKmlStyle(const std::string& id);
    kmldom::StyleMapPtr FindKmlStyleMap(const std::string& id);
    void ReadEKStyle(const kmldom::StylePtr& normal, const kmldom::StylePtr& highlight, EKGeometry* pGeometry);
    void ReadExtendData(const kmldom::FeaturePtr& kmlFeature, EKFeature* pFeature);
    static EKSimplePolygonStyle3D* ExtrudePartStyle(EKExtrudeStyle* pExtrude, bool bBody);
    void ReadTextureKey(bool bPath, const std::string& strValue, const std::vector<std::string>& fields,
                        EKSimplePolygonStyle3D* pStyle) const;
    void FillProperties(const kmldom::FeaturePtr& kmlFeature, EKFeature* pFeature);
    void VisitDocumentStyle(const kmldom::DocumentPtr& document);
    void VisitStyleSelector(const kmldom::StyleSelectorPtr& selector);
    // A relative reference against the data folder.
    EKString ResolvePath(const std::string& strHref) const;

    // Writing (ekkmlsourcewriter.cpp).
    std::string FeaturesToKML(EKFeatureList* pList, EKVectorProgressFunc pfnProgress, void* pUserData);
    kmldom::DocumentPtr ToKmlContainer(EKFeatureFolder* pFolder);
    kmldom::FeaturePtr ToKmlFeature(EKFeature* pFeature);
    kmldom::GeometryPtr ToKmlGeometry(EKGeometry* pGeometry);
    kmldom::GeometryPtr ToKmlModel(EKGeometry* pGeometry);
    void ToKmlProperties(EKFeature* pFeature, const kmldom::FeaturePtr& element);
    void ToKmlStyle(EKFeature* pFeature, const kmldom::PlacemarkPtr& placemark);
    void ToExtendData(EKFeature* pFeature, const kmldom::PlacemarkPtr& placemark);
    static EKGeometry* FindMultiGeometryStyle(EKGeometry* pGeometry);
    // Which local files a written document may carry into an archive: the document comes from
    // anyone, so its references must not choose arbitrary files to leave the machine.
    enum class PackRule
    {
        Image,     // bytes with an image signature, or a ".tga" with a valid header
        Model,     // an extension the model loaders read
        Companion, // a file packed along with an accepted one (an ".obj"'s ".mtl", a description image)
    };
    // A local file's reference as written: packed into the archive for a ".kmz", relative to
    // the save folder for a ".kml".
    EKString WritePath(const EKString& strPath, PackRule eRule, const EKString& strFolderInArchive = "files");
    // Packing (ekkmlkmzpacker.cpp): the path inside the archive, or the original reference
    // when the file is an address, cannot be read or breaks the rule (logged once per file).
    // A model and the existing textures of its materials, packed below "files/".
    EKString AddModelToKMZ(EKGeoModel* pModel);
    EKString AddFileToKMZ(const EKString& strFile, const EKString& strFolderInArchive,
                          const EKString& strNameInArchive, PackRule eRule);
    EKString ReMakeImgPathString(const EKString& strDescription);
    int64_t NextID() { return ++m_nMaxID; }

    std::map<EKString, kmldom::StylePtr> m_mapStyles;
    std::map<EKString, kmldom::StyleMapPtr> m_mapStyleMaps;
    kmlengine::KmlFilePtr m_pKmlFile;
    // Only while a ".kmz" is written.
    std::unique_ptr<kmlengine::KmzFile> m_pKmzFile;
    std::map<EKString, EKFile::EKFileStatus> m_mapPackedFiles;
    std::set<EKString> m_setRefusedFiles;
};

} // namespace EKC
