// The root description EKMergeOpRoot writes for a bare model folder (Tile_x_y/Tile_x_y.osgb).
#include <string>

#include "ekbbox.h"
#include "ekfile.h"
#include "ekmergeoproot.h"
#include "ekmodelaccessorlookup.h"
#include "ekmodelposition.h"
#include "ektextencoding.h"

namespace EKC {

namespace {

// Escapes the characters that could break element text; quotes stay as they are, since the result
// is not used inside an attribute. Going byte by byte works for UTF-8, whose multi-byte characters
// contain no ASCII bytes, and the single pass over the input keeps the ampersand of an added
// entity from being escaped again.
std::string XmlText(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Lists every tile below folder (a sub-folder holding a file of its own name) as a Node line,
// skipping earlier "MergeRoot" output, and merges the tiles' model boxes.
void CollectTiles(const EKString& folder, const EKString& configFolder, EKBBox& box, std::string& nodes)
{
    const EKStrings names = EKFile::ListFiles(folder, "*", 0);
    for (EKint i = 0; i < names.GetSize(); ++i)
    {
        const EKString& name = names[i];
        if (name.CompareNoCase("MergeRoot") == 0)
            continue;
        // The folder Tile_1_2 counts as a tile when it holds Tile_1_2.osgb, and its sub-folders
        // are then not searched. Other names are descended into, so tiles may lie deeper down.
        const EKString candidate = folder + "/" + name + "/" + name + ".osgb";
        if (!EKFile::IsExist(candidate))
        {
            CollectTiles(folder + "/" + name, configFolder, box, nodes);
            continue;
        }
        MergeModelFileBox(candidate, box);
        // The path is relative to the description's folder, because ReadZfpRootData resolves it
        // from there through the LocalPath written below. It then takes the grid indices from the
        // file title.
        nodes += "<Node>" + XmlText(EKFile::GetRelativePath(configFolder, candidate, true).Str()) + "</Node>\r\n";
    }
}

} // namespace

// Gathers the box and the node lines first, then writes the whole text in one go. A failed
// conversion or write is only logged; Process notices it when ReadZfpRootData cannot load the
// file.
void EKMergeOpRoot::GenerateConfigFile(const EKString& path)
{
    std::string folderText = EKFile::GetDir(path).Str();
    // CollectTiles adds its own slash after the folder. Stopping at one character keeps a bare
    // root folder from becoming empty.
    while (folderText.size() > 1 && (folderText.back() == '/' || folderText.back() == '\\'))
        folderText.pop_back();
    const EKString folder(folderText);

    EKBBox box;
    std::string nodes;
    CollectTiles(folder, EKFile::GetDir(path), box, nodes);
    const EKPoint2d position = ReadModelPosition(folder);

    EKString positionText, rangeText;
    positionText.Format("%0.9f,%0.9f,0.0", position.x, position.y);
    rangeText.Format("\n<West>%f</West>\n<East>%f</East>\n<South>%f</South>\n<North>%f</North>\n<MinZ>%f</MinZ>"
                     "\n<MaxZ>%f</MaxZ>",
                     box.GetMinimum().x, box.GetMaximum().x, box.GetMinimum().y, box.GetMaximum().y,
                     box.GetMinimum().z, box.GetMaximum().z);
    // The text is put together in UTF-8 although its header already names GB18030, so it must go
    // through the conversion below before it is written; otherwise a reader would decode the
    // Chinese comments and any non-ASCII tile path wrongly.
    const std::string text = std::string("<?xml version=\"1.0\" encoding=\"GB18030\"?>") +
                             "\n<DataDefine>"
                             "\n<Version>0</Version>"
                             "\n<Name>model</Name>"
                             "\n<!-- 数据放置的坐标位置x,y,z -->"
                             "\n<Position>" +
                             positionText.Str() +
                             "</Position>"
                             "\n<!-- 依地模式  0, 紧贴地表  1, 相对地表, 2, 海拔高度, 默认是2-->"
                             "\n<AltitudeMode>1</AltitudeMode>"
                             "\n<!-- 数据偏移量，以米为单位, 默认是0,0,0 -->"
                             "\n<OffsetMeters>0,0,0</OffsetMeters>"
                             "\n<Rotation>0</Rotation>"
                             "\n<Scale>1,1,1</Scale>"
                             "\n<!-- 本地路径 -->"
                             "\n<LocalPath>./</LocalPath>"
                             "\n<!-- 网络路径 -->"
                             "\n<NetPath>"
                             "\n<Type>path</Type>"
                             "\n<Url></Url>"
                             "\n</NetPath>"
                             "\n<Range>"
                             "\n" +
                             rangeText.Str() +
                             "\n</Range>"
                             "\n<NodeList>"
                             "\n" +
                             nodes +
                             "\n</NodeList>"
                             "\n</DataDefine>";
    std::string encoded;
    if (!EKConvertTextEncoding(text, "UTF-8", "GB18030", encoded))
    {
        EKFile::WriteLogInfo("the root description %s cannot be written in GB18030", path.Cstr());
        return;
    }
    if (!EKFile::WriteReplacing(path, encoded.data(), encoded.size()))
        EKFile::WriteLogInfo("the root description %s could not be written", path.Cstr());
}

} // namespace EKC
