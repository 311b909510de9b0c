/*
 * Builds the OSG pieces that engine nodes are written with, and saves a finished graph to disk.
 * TextureForFile, ElementSet and SetPagedLODFrame stand alone and keep no state.
 * WriteGraphReplacing works with the options kept in the OSG registry, so settings made for one
 * write are still there for the next. It writes to a temporary file first, so output that the
 * writer does not report as saved never reaches the target path.
 */
#include "ekgraphwriting.h"

#include <osg/Image>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>

#include <cstdio>

#include "ekfile.h"

namespace EKC {

namespace {

// The osgb writer registers its compressors when it loads; without zlib it writes plain streams.
void CheckCompressorOnce()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    // This lookup is made for its side effect of loading the plugin; asking for the compressor
    // first could miss one that is merely not registered yet.
    osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
    if (osgDB::Registry::instance()->getObjectWrapperManager()->findCompressor("zlib") == nullptr)
        EKFile::WriteLogInfo("SceneGraphPlugin: no zlib compressor for osgb files; they are written uncompressed");
}

osgDB::Options* WriterOptions()
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    // The registry holds the reference, so the raw pointer returned here is valid only while these
    // options stay set there.
    if (registry->getOptions() == nullptr)
        registry->setOptions(new osgDB::Options);
    osgDB::Options* options = registry->getOptions();
    options->parsePluginStringData("Compressor=zlib");
    options->parsePluginStringData("WriteImageHint=IncludeFile");
    return options;
}

} // namespace

osg::ref_ptr<osg::Texture2D> TextureForFile(const EKString& path)
{
    if (path.IsEmpty() || !EKFile::IsExist(path))
        return nullptr;
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->setFileName(path.Str());
    image->setWriteHint(osg::Image::EXTERNAL_FILE);
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(image);
    texture->setDataVariance(osg::Object::STATIC);
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    texture->setWrap(osg::Texture::WRAP_R, osg::Texture::CLAMP_TO_EDGE);
    return texture;
}

osg::ref_ptr<osg::DrawElements> ElementSet(unsigned mode, const uint16_t* indices16, const uint32_t* indices32,
                                           uint32_t indexCount, uint32_t vertexCount)
{
    if (indexCount > 0 && indices16 != nullptr)
        return new osg::DrawElementsUShort(mode, indexCount, indices16);
    if (indexCount > 0 && indices32 != nullptr)
        return new osg::DrawElementsUInt(mode, indexCount, indices32);
    // With 65535 vertices the last index is 65534 and 16 bits are used; 65536 vertices already
    // take the 32-bit set. A count of 0 gives an empty 16-bit set.
    if (vertexCount < 65536)
    {
        osg::ref_ptr<osg::DrawElementsUShort> all = new osg::DrawElementsUShort(mode, vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            (*all)[i] = uint16_t(i);
        return all;
    }
    osg::ref_ptr<osg::DrawElementsUInt> all = new osg::DrawElementsUInt(mode, vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        (*all)[i] = i;
    return all;
}

void SetPagedLODFrame(osg::PagedLOD& lod, const osg::Vec3d& centre, double radius)
{
    // setCenter makes the centre user-defined unless the union mode is set.
    lod.setCenter(centre);
    lod.setRadius(radius);
    // The ranges of the node are then read as sizes in pixels, not as distances from the eye.
    lod.setRangeMode(osg::LOD::PIXEL_SIZE_ON_SCREEN);
    lod.setDatabasePath("");
}

bool WriteGraphReplacing(osg::Node& graph, const EKString& path)
{
    osgDB::Options* options = WriterOptions();
    CheckCompressorOnce();
    // The writer goes by the extension, so the temporary name keeps it.
    const EKString temp = EKFile::TemporaryPathFor(path) + EKFile::GetExt(path);
    osgDB::Registry* registry = osgDB::Registry::instance();
    const osgDB::ReaderWriter::WriteResult result =
        options->getWriteFileCallback() != nullptr
            ? options->getWriteFileCallback()->writeNode(graph, temp.Str(), options)
            : registry->writeNode(graph, temp.Str(), options);
    if (result.status() == osgDB::ReaderWriter::WriteResult::FILE_SAVED && EKFile::CommitReplacing(temp, path))
        return true;
    // Also reached when the write succeeded but the commit did not, so the temporary file is
    // removed in both cases.
    std::remove(temp.Cstr());
    return false;
}

} // namespace EKC
