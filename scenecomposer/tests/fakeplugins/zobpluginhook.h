// What the ZOB test plug-in tells its tests and takes from them (found with dlsym "ZobPluginHookOf").
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ZobConvertCall
{
    std::string target;
    std::string source;
    int imageSaveType = 0;
    bool jpgRecompress = false;
    float jpgRatio = 0.0f;
    bool dxt = false;
    bool zip = false;
    bool indexed = false;
};

// A render element of a mesh node as SaveNodeFile received it.
struct ZobSavedElement
{
    int drawType = 0;
    unsigned vertexCount = 0;
    unsigned flags = 0;
    std::vector<unsigned> colours;
    std::vector<unsigned> secondColours;
};

// A page-LOD node tree as SaveNodeFile or SavePNodeFile received it.
struct ZobSavedNode
{
    std::string path;
    int type = 0;
    std::vector<std::string> fileNames;
    std::vector<std::pair<double, double>> ranges;
    double box[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z
    // Render elements of the mesh child, and how many of them point at arrays they do not own.
    int elements = 0;
    int externalElements = 0;
    // SaveNodeFile only: the node types of the children, the elements of the node itself (when
    // it is a mesh node) or of its mesh children, and the paged children described alike.
    std::vector<int> childTypes;
    std::vector<ZobSavedElement> meshElements;
    std::vector<ZobSavedNode> pagedChildren;
};

struct ZobPluginHook
{
    // Forgets boxes, failures and records.
    void (*reset)();
    // The box ReadFileToEntity gives files of that name (else (0, 0, 0)–(1, 1, 1)).
    void (*setBox)(const std::string& fileName, const double box[6]);
    // Saves to that path write nothing and fail.
    void (*failSave)(const std::string& path);
    std::vector<ZobConvertCall> (*converts)();
    std::vector<ZobSavedNode> (*saves)();
};
