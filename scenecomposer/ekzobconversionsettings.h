// EKZOBConversionSettings: the conversion options a ZOB cache writer hands to the model plug-in.
#pragma once

namespace EKC {

// Where the node files of a cache end up; every value but CompactFile behaves as NodeFiles.
enum StorageType
{
    NodeFiles = 1,
    CompactFile = 2
};

// The options with their setters, shared by the cache writer and the batch that configures one
// writer per folder.
class EKZOBConversionSettings
{
public:
    // Handed to the plug-in's conversion of every model (CompactFile forces image save type 0).
    void SetImgSaveType(int type) { m_nImgSaveType = type; }
    void SetJPGRecompress(bool recompress) { m_bJPGRecompress = recompress; }
    void SetJPGRecRatio(float ratio) { m_fJPGRecRatio = ratio; }
    void SetStorageType(StorageType type) { m_eStorageType = type; }
    void SetDXTCompress(bool dxt) { m_bDXTCompress = dxt; }
    // Also makes the node files ".zobz".
    void SetZipCormpress(bool zip) { m_bZipCompress = zip; }
    void SetIndexCreated(bool indexed) { m_bIndexCreated = indexed; }
    // Takes every option of other.
    void SetConversionSettings(const EKZOBConversionSettings& other) { *this = other; }

protected:
    int m_nImgSaveType = 0;
    bool m_bJPGRecompress = false;
    float m_fJPGRecRatio = 0.9f;
    StorageType m_eStorageType = NodeFiles;
    bool m_bDXTCompress = false;
    bool m_bZipCompress = false;
    bool m_bIndexCreated = false;
};

} // namespace EKC
