// Measuring oblique tiles on the real OpenGL device leaves none of their textures registered.
#include "dialog/kvrqingxiedatadialog.h"

#include "obliquetiles.h"
#include "scriptedprompts.h"
#include "startedview.h"

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekpluginmanager.h"
#include "ektexturemanager.h"

#include <QFile>

namespace {

// Asks the engine's texture registry whether a tile's picture is still listed under its path.
class ObliqueTextures : public StartedView
{
protected:
    EKC::EKTextureManager* Textures() const
    {
        return EKC::EKWorkSpace::Instance()->GetGraphicsDevice()->GetTextureManager();
    }
    bool Registered(const QString& texture) const
    {
        // The path is encoded as it is for loading the model below; another encoding could miss a
        // texture that is registered.
        return Textures()->FindTexture(texture.toLocal8Bit().constData()) != nullptr;
    }
};

} // namespace

TEST_F(ObliqueTextures, ScanningTheTilesLeavesNoTextureBehind)
{
    // Set before the first tile is read, since the tile formats are read through plug-ins.
    EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");
    const QString data = Path("project/Data");
    // The middle tile is .osg and the others are .osgb, so both formats go through the scan.
    const QStringList models = {data + "/Tile_000_000/Tile_000_000.osgb", data + "/Tile_001_000/Tile_001_000.osg",
                                data + "/Tile_002_000/Tile_002_000.osgb"};
    for (int i = 0; i < models.size(); ++i)
        ASSERT_TRUE(ObliqueTest::WriteTexturedBox(models[i], i * 20.0, 0, 0, 10));
    ASSERT_TRUE(ObliqueTest::WriteMetadata(Path("project/metadata.xml"), QStringLiteral("ENU:39.9,116.3")));

    {
        SCOPED_TRACE("a tile loaded by hand registers its texture");
        EKC::EKGeoModel model;
        // The counter-check: it shows that Registered can find a tile's texture at all, without
        // which the final loop would prove nothing. The texture is then removed so that the dialog
        // starts from a clean registry.
        ASSERT_TRUE(model.LoadDirectly(models[0].toLocal8Bit().constData()));
        const QString texture = ObliqueTest::TexturePathOf(models[0]);
        ASSERT_TRUE(Registered(texture));
        Textures()->RemoveTexture(EKC::EKString(texture.toLocal8Bit().constData()));
        model.UnLoad();
        ASSERT_FALSE(Registered(texture));
    }

    // The folder prompt gets the data directory; other prompts are answered with the text for
    // cancel.
    ScriptedPrompts prompts([&](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVR::KVRPromptRequest::Folder)
            return data;
        return QStringLiteral("取消");
    });
    KVR::KVRQingXieDataDialog dialog(0, &m_engine, nullptr);
    // The folder has to be picked first, as the conversion works on it.
    dialog.SlotGetSelectPath();
    dialog.SlotDoQingXieDataChange();
    // The output file proves that the tiles were really processed before their textures are looked
    // for.
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("/未命名标题1.zfp")));
    for (const QString& model : models)
        EXPECT_FALSE(Registered(ObliqueTest::TexturePathOf(model))) << model.toStdString();
}
