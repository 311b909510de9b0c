// Writes the viewer's EPSG table: one "code;WKT" line per EPSG geographic 2D or projected
// coordinate system that GDAL exports to ASCII WKT1, in ascending code order.
#include <cpl_conv.h>
#include <ogr_spatialref.h>
#include <proj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Deprecated Beijing 1954 "Gauss-Kruger 13N" .. "23N" zones that the CAD dialog offers by name.
bool KeepsDeprecated(int code)
{
    return code >= 21473 && code <= 21483;
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7f && c != ';'; });
}

// The WKT1 text of the code; empty when GDAL cannot import or export it as ASCII WKT1.
std::string ExportWkt(int code, bool deprecated)
{
    // Without this GDAL silently answers a deprecated code with its replacement.
    CPLSetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", deprecated ? "NO" : nullptr);
    OGRSpatialReference srs;
    std::string wkt;
    if (srs.importFromEPSG(code) == OGRERR_NONE) {
        char* text = nullptr;
        if (srs.exportToWkt(&text) == OGRERR_NONE && text)
            wkt = text;
        CPLFree(text);
    }
    CPLSetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", nullptr);
    if (deprecated) {
        const std::string suffix = " (deprecated)";
        const size_t at = wkt.find(suffix);
        if (at != std::string::npos && at < wkt.find(','))
            wkt.erase(at, suffix.size());
    }
    return IsAscii(wkt) ? wkt : std::string();
}

// EPSG codes of geographic 2D and projected systems with their deprecation flag.
std::vector<std::pair<int, bool>> ListCodes()
{
    std::vector<std::pair<int, bool>> codes;
    PJ_CONTEXT* ctx = proj_context_create();
    PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
    const PJ_TYPE types[] = {PJ_TYPE_GEOGRAPHIC_2D_CRS, PJ_TYPE_PROJECTED_CRS};
    params->types = types;
    params->typesCount = 2;
    params->allow_deprecated = TRUE;
    int count = 0;
    PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(ctx, "EPSG", params, &count);
    for (int i = 0; list && i < count; ++i) {
        char* end = nullptr;
        const long code = std::strtol(list[i]->code, &end, 10);
        if (end && *end == '\0' && code > 0)
            codes.emplace_back(static_cast<int>(code), list[i]->deprecated != 0);
    }
    proj_crs_info_list_destroy(list);
    proj_get_crs_list_parameters_destroy(params);
    proj_context_destroy(ctx);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                codes.end());
    return codes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <SRID.csv>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::string temp = path + ".tmp";
    CPLPushErrorHandler(CPLQuietErrorHandler);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", temp.c_str());
        return 1;
    }
    int written = 0;
    for (const auto& [code, deprecated] : ListCodes()) {
        if (deprecated && !KeepsDeprecated(code))
            continue;
        const std::string wkt = ExportWkt(code, deprecated);
        if (wkt.empty())
            continue;
        out << code << ';' << wkt << '\n';
        ++written;
    }
    out.close();
    CPLPopErrorHandler();
    if (!out || written == 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "writing %s failed\n", path.c_str());
        return 1;
    }
    std::printf("%d coordinate systems written to %s\n", written, path.c_str());
    return 0;
}
