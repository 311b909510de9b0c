/*
 * Checks how the plug-in reads zipped KML: it unpacks the archive into a folder derived from the
 * archive's path and points icon links there. Archives are made either with libkml's writer or,
 * for entry names that writer refuses, directly with minizip. A further test looks the plug-in up
 * through the plug-in manager by its file extensions.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <kml/engine/kmz_file.h>
#include <minizip/zip.h>

#include <memory>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekkmlsourceplugin.h"
#include "ekpluginmanager.h"
#include "ekutility.h"
#include "tempappdata.h"
#include "testfiles.h"

using namespace EKC;

namespace {

const char* const kIconKml =
    "<kml><Placemark><Style><IconStyle><Icon><href>files/icon.png</href></Icon></IconStyle></Style>"
    "<Point><coordinates>1,2</coordinates></Point></Placemark></kml>";

// Writes a ZIP with the given entries as they are named, including names a KMZ writer refuses.
bool WriteRawZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen(path.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // Once ok is false, the && chains skip all further writing calls.
    bool ok = true;
    for (const auto& entry : entries) {
        ok = ok && zipOpenNewFileInZip(zip, entry.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.second.data(), unsigned(entry.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first so that it runs, and frees the handle, even after a failed entry.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

class KmzReadTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so both folders outlive the plug-in.
    TestSupport::TempAppData m_appData;
    QTemporaryDir m_dir;
    EKKmlSourcePlugin m_plugin;
};

} // namespace

// The archive is deliberately named .kml: its content, not its extension, has to tell the reader
// that it must be unpacked.
TEST_F(KmzReadTest, ZipNamedKmlIsUnpackedAndIconPointsThere)
{
    const QString path = m_dir.path() + "/pack.kml";
    {
        // The archive is completed when this object is destroyed, so it lives in a block that ends
        // before reading starts.
        std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::Create(path.toLocal8Bit().constData()));
        ASSERT_TRUE(kmz);
        ASSERT_TRUE(kmz->AddFile(kIconKml, "doc.kml"));
        ASSERT_TRUE(kmz->AddFile("PNGBYTES", "files/icon.png"));
    }
    const EKString ekPath(path.toStdString());
    std::unique_ptr<EKFeatureList> list(m_plugin.Read(ekPath, ""));
    ASSERT_TRUE(list);
    // The same path always has to give the same folder, or the icon could not be found again.
    const EKString folder = EKUtility::GetKMZFileTempDir(ekPath);
    auto* style = dynamic_cast<EKMarkerStyle3D*>(list->GetAt(0)->GetGeometry()->GetStyle());
    ASSERT_NE(style, nullptr);
    const QString icon = QString::fromStdString(style->GetIconPath().Cstr());
    EXPECT_TRUE(icon.startsWith(QString::fromStdString(folder.Cstr())));
    EXPECT_EQ(TestSupport::ReadFile(icon), QByteArray("PNGBYTES"));
}

// Entries whose names climb out of the unpack folder or start at the root must not appear there,
// while the document itself still loads.
TEST_F(KmzReadTest, HostileEntryNamesAreNotWrittenOutside)
{
    const QString path = m_dir.path() + "/evil.kmz";
    // The process number keeps files from another run from disturbing the checks.
    const QString marker = QString("evil_kml18_%1.txt").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(WriteRawZip(path, {{"doc.kml", kIconKml},
                                   {"../../" + marker.toStdString(), "x"},
                                   {"a/../../" + marker.toStdString(), "x"},
                                   {"/tmp/" + marker.toStdString(), "x"},
                                   {"files\\icon2.png", "ICON2"}}));
    const EKString ekPath(path.toStdString());
    std::unique_ptr<EKFeatureList> list(m_plugin.Read(ekPath, ""));
    ASSERT_TRUE(list);
    const QString folder = QString::fromStdString(EKUtility::GetKMZFileTempDir(ekPath).Cstr());
    // A backslash in an entry name counts as a folder separator.
    EXPECT_EQ(TestSupport::ReadFile(folder + "/files/icon2.png"), QByteArray("ICON2"));
    EXPECT_FALSE(QFile::exists("/tmp/" + marker));
    QDir up(folder);
    // Looks in up to three folders above, one more than the two steps the entry names climb.
    for (int i = 0; i < 3 && up.cdUp(); ++i)
        EXPECT_FALSE(QFile::exists(up.filePath(marker))) << up.path().toStdString();
}

TEST(KmlPluginLoadTest, FoundByExtensionThroughThePluginManager)
{
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    for (const char* ext : {".kml", ".kmz"}) {
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
        ASSERT_TRUE(plugin) << ext;
        EXPECT_TRUE(plugin->IsVectorSourcePlugin());
        EXPECT_EQ(plugin->GetPuginName(), "KmlSourcePlugin");
    }
    // The manager is global, so its folder is put back for the tests that follow.
    m_gPluginManager.SetPluginDir("");
}
