// EKKmlSourcePlugin: reads KML documents and KMZ archives into engine features.
#pragma once

#include <map>

#include <kml/dom.h>
#include <kml/engine/kml_file.h>

#include "ekvectorsource.h"

namespace EKC {

class EKFeature;
class EKFeatureFolder;
class EKFeatureList;
class EKGeometry;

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

private:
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
    void FillProperties(const kmldom::FeaturePtr& kmlFeature, EKFeature* pFeature);
    void VisitDocumentStyle(const kmldom::DocumentPtr& document);
    void VisitStyleSelector(const kmldom::StyleSelectorPtr& selector);
    // A relative reference against the data folder.
    EKString ResolvePath(const std::string& strHref) const;
    int64_t NextID() { return ++m_nMaxID; }

    std::map<EKString, kmldom::StylePtr> m_mapStyles;
    std::map<EKString, kmldom::StyleMapPtr> m_mapStyleMaps;
    kmlengine::KmlFilePtr m_pKmlFile;
};

} // namespace EKC
