// EKSkpToGcm: converts a model file read by an accessor plug-in into a folder of gcm models.
#pragma once

#include <map>
#include <vector>

#include "ekbuilderdataprocessor.h"
#include "ekstring.h"

namespace EKC {

class EKGeoModel;
class EKImageData;

// Asks the feature accessor plug-in of the source file's extension for its models, expands
// instance placements, bakes every mesh transform, merges the meshes of each material, writes
// the textures as power-of-two JPEG/PNG files below "<output>/texture/" and saves model i as
// "<output>/<i>.gcm". Runs on the caller's thread; the cancel flag is not consulted.
class EKSkpToGcm : public EKBuilderDataProcessor
{
public:
    EKSkpToGcm() = default;
    EKSkpToGcm(const EKSkpToGcm& other) = default;
    EKSkpToGcm& operator=(const EKSkpToGcm& other) = default;
    ~EKSkpToGcm() override = default;

    void SetSourceFile(const EKString& path) { m_strSourceFile = path; }
    EKString GetSourceFile() const { return m_strSourceFile; }
    void SetOutputFolder(const EKString& folder) { m_strOutputFolder = folder; }
    EKString GetOutputFolder() const { return m_strOutputFolder; }

    // True when the plug-in gave at least one model; then reports 1.0 once. False, with
    // nothing written and no report, for empty settings, no feature accessor plug-in of the
    // extension or no model. Failed saves are not reported.
    unsigned char Build();

private:
    // A texture file written by this Build: its image as written.
    struct WrittenTexture
    {
        int width = 0;
        int height = 0;
        int format = 0;
        std::vector<unsigned char> pixels;
    };

    void ProcessModel(EKGeoModel* model);
    void ProcessMesh(EKGeoModel* model);
    void ModelOptimize(EKGeoModel* model);
    void SaveMaterialImage(EKGeoModel& model);
    // The relative path the image is written to: relative as asked, or with "_1", "_2", …
    // before the extension when this Build already wrote a different image there.
    EKString TexturePathFor(const EKString& relative, const EKImageData& image, bool& alreadyWritten);

    EKString m_strSourceFile;
    EKString m_strOutputFolder;
    std::map<EKString, WrittenTexture> m_writtenTextures;
};

} // namespace EKC
