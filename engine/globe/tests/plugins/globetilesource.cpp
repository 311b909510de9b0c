// Fake tile sources for the globe drawing tests: ".tileimg" imagery and ".tiledem" terrain. A file
// holds "WEST SOUTH EAST NORTH WIDTH HEIGHT" (extent in degrees, size in pixels). Image tiles are
// 256 x 256, 3 bytes a pixel, bottom row first: the file's colour inside the extent, black
// outside, as real tile fetches deliver. Terrain tiles are 33 x 33 floats from the test's
// height function, samples on the tile edges.
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "ekimagedata.h"
#include "ekmath.h"
#include "ekrastersource.h"
#include "ekterraindata.h"
#include "globetilehook.h"

using namespace EKC;

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
std::map<std::string, uint32_t> g_colours;
double (*g_height)(double, double) = nullptr;
bool g_blocked = false;
int g_fetches = 0;
int g_waiting = 0;

// Counts the fetch, then sleeps until nothing blocks. When not blocked, the wait returns without
// giving up the mutex, so the brief rise of g_waiting is invisible to the hook. While asleep the
// mutex is free, so the hook can still read the counts and release.
void WaitWhileBlocked()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    ++g_fetches;
    ++g_waiting;
    g_released.wait(lock, [] { return !g_blocked; });
    --g_waiting;
}

// Strict comparisons: rectangles that share only an edge don't meet. An extent of 0 to 10 misses a
// tile of 10 to 20, because 10 > 10 is false.
bool Meets(const EKRect2d& a, const EKRect2d& tile)
{
    return a.left < tile.right && a.right > tile.left && a.bottom < tile.top && a.top > tile.bottom;
}

class GlobeTileSource : public EKRasterSource
{
public:
    GlobeTileSource()
    {
        m_aExtNames.SetSize(2);
        m_aExtNames[0] = ".tileimg";
        m_aExtNames[1] = ".tiledem";
    }

    unsigned char IsValid() override { return m_bOpened; }

    unsigned char OpenForRead(const EKString& strPath) override
    {
        std::ifstream in(strPath.Cstr());
        double w = 0, s = 0, e = 0, n = 0;
        uint64_t width = 0, height = 0;
        // All six values must parse. Otherwise it returns before any member is set, and m_bOpened
        // is left as it was.
        if (!(in >> w >> s >> e >> n >> width >> height))
            return false;
        // The rectangle takes left, top, right, bottom, so north comes before south here, unlike
        // in the file.
        m_Bounds = EKRect2d(w, n, e, s);
        SetLatLonBounds(m_Bounds);
        SetGeoBounds(m_Bounds);
        SetTotalPixelWidth(width);
        SetTotalPixelHeight(height);
        m_strDataPath = strPath;
        m_bOpened = true;
        return true;
    }

    GetchResult FetchImageData(EKImageData*& out, int level, int row, int col) override
    {
        // Cleared first, so a tile outside the extent returns with a null pointer and not the
        // caller's old one.
        out = nullptr;
        WaitWhileBlocked();
        const EKRect2d tile = EKMath::CalcTileBounds(level, row, col);
        if (!Meets(m_Bounds, tile))
            return EKGR_NOTHING;
        uint32_t rgb = 0xFFFFFF;
        {
            // Held for the lookup only; the pixel loop below runs without it, so other fetches and
            // the hook don't wait for it.
            std::lock_guard<std::mutex> lock(g_mutex);
            auto found = g_colours.find(m_strDataPath.Cstr());
            if (found != g_colours.end())
                rgb = found->second;
        }
        const int n = 256;
        auto* image = new EKImageData;
        image->CreateData(n, n, EKPF_BYTE_BGR);
        // Taken from the width but used for latitude too, so it relies on tiles being as high as
        // they are wide in degrees.
        const double step = (tile.right - tile.left) / n;
        for (int y = 0; y < n; ++y) {
            // Starts each row by the image's own row size, so padding after the 768 pixel bytes
            // would do no harm.
            unsigned char* p = image->GetData() + (size_t)y * image->GetWidthBytes();
            // The half step samples pixel centres: on a tile 90 degrees wide, the first lies about
            // 0.176 degrees in from the edge.
            const double lat = tile.bottom + (y + 0.5) * step;
            for (int x = 0; x < n; ++x, p += 3) {
                const double lon = tile.left + (x + 0.5) * step;
                const bool inside = lon >= m_Bounds.left && lon <= m_Bounds.right && lat >= m_Bounds.bottom &&
                                    lat <= m_Bounds.top;
                // Blue goes first: 0xFF8000 is stored as 00, 80, FF.
                p[0] = inside ? (unsigned char)(rgb & 0xFF) : 0;
                p[1] = inside ? (unsigned char)(rgb >> 8 & 0xFF) : 0;
                p[2] = inside ? (unsigned char)(rgb >> 16 & 0xFF) : 0;
            }
        }
        out = image;
        return EKGR_DELIVERED;
    }

    GetchResult FetchTerrainData(EKTerrainData*& out, int level, int row, int col) override
    {
        out = nullptr;
        WaitWhileBlocked();
        const EKRect2d tile = EKMath::CalcTileBounds(level, row, col);
        if (!Meets(m_Bounds, tile))
            return EKGR_NOTHING;
        double (*height)(double, double) = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            // Copied under the lock but called after it, so the test's function may run for
            // several fetches at once.
            height = g_height;
        }
        const int n = 33;
        auto* grid = new EKTerrainData(n, n, EKRDF_FLOAT32);
        grid->CreateData();
        // 33 samples span 32 steps, so the first and last lie on the edges and neighbouring tiles
        // sample the same positions there.
        const double step = (tile.right - tile.left) / (n - 1);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                grid->SetValue(i, j, height ? height(tile.left + j * step, tile.bottom + i * step) : 0.0);
        out = grid;
        return EKGR_DELIVERED;
    }

private:
    EKRect2d m_Bounds;
};

// Filled by position: the order must match the members of GlobeTileHook.
GlobeTileHook g_hook = {
    [](const char* path, uint32_t rgb) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_colours[path] = rgb;
    },
    [](double (*height)(double, double)) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_height = height;
    },
    [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_blocked = true;
    },
    [] {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_blocked = false;
        }
        // Wakes every waiting fetch, after the mutex is free so that they can take it at once.
        g_released.notify_all();
    },
    [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_fetches;
    },
    [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_waiting;
    },
    [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        // g_waiting stays: fetches still asleep will each take one off it, and zeroing it would
        // send it below 0.
        g_fetches = 0;
    },
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new GlobeTileSource();
}

extern "C" GlobeTileHook* GlobeTileSourceHook()
{
    return &g_hook;
}
