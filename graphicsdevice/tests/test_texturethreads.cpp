// References taken and given back from many threads at once.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "texturedoubles.h"

using namespace EKC;

TEST(TextureThreads, ConcurrentReferencesDeleteEachTextureOnce)
{
    // Sixteen textures and eight threads make the threads overlap on the same entries while still
    // mixing different names.
    const int kTextures = 16;
    const int kThreads = 8;
    const int kRounds = 200;

    GDTest::TextureDeaths deaths;
    GDTest::RegistryTextureManager manager(&deaths);
    std::vector<EKString> names;
    std::vector<EKTexture*> base;
    for (int i = 0; i < kTextures; ++i)
    {
        names.emplace_back("tex" + std::to_string(i));
        // This base reference stays held while the threads run, so a worker's paired add and
        // remove moves the count above 1 and back, and never down to zero.
        base.push_back(manager.GetTextureAndAddRef(names.back()));
    }

    // One slot per thread: each worker writes only its own element, so the counts need no lock.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                // The thread number shifts the starting texture: thread 3 in round 14 takes (14 +
                // 3) % 16 = 1.
                const int i = (round + t) % kTextures;
                EKTexture* texture = manager.GetTextureAndAddRef(names[size_t(i)]);
                if (texture != base[size_t(i)])
                    ++mismatches[size_t(t)];
                manager.RemoveTexture(texture);
            }
        });
    }
    // The joins must come before the checks, since the main thread then reads what the workers
    // wrote.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
    EXPECT_EQ(deaths.Total(), 0);
    for (EKTexture* texture : base)
        EXPECT_EQ(texture->GetRef(), 1);

    // Giving back the base references drops each count from 1 to zero, which is the point where
    // the deletion is expected.
    for (EKTexture* texture : base)
        manager.RemoveTexture(texture);
    for (const EKString& name : names)
        EXPECT_EQ(deaths.Of(name.Cstr()), 1) << name.Cstr();
    EXPECT_EQ(deaths.Total(), kTextures);
    EXPECT_EQ(manager.RegisteredCount(), 0);
}
