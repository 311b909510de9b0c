// Features built on worker threads and shared between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ektextstyle.h"
#include "featurecounting.h"

using namespace EKC;

// Workers build features into separate vectors that the main thread lists after joining them, and
// a second group of workers shares one reference-counted feature. Both tests read their results
// after the joins, so the checks themselves need no locks. Values are derived from thread and loop
// number, which ties every marker text to its feature's field.
TEST(FeatureThreads, BuiltOnEightThreadsThenListedOnOne)
{
    const int threads = 8;
    const int perThread = 50;
    // Sized before the threads start, so the outer vector does not reallocate and a worker appends
    // to made[t] alone.
    std::vector<std::vector<EKFeature*>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([t, &made] {
            for (int i = 0; i < perThread; ++i)
            {
                EKTextStyle text;
                text.SetFaceName("宋体");
                text.SetFontSize(20.0);
                EKMarkerStyle3D style;
                // The text style, style, marker and feature are locals of one pass, yet the
                // results are read after the joins, so the results must not point at them.
                style.SetTextStyleCopy(&text);
                style.SetIconScale(1.5f);
                EKGeoMarker marker;
                marker.SetPosition(t, i, 0.0);
                marker.SetText(EKString::From(t * 1000 + i));
                marker.SetStyleCopy(&style);

                EKFeature feature;
                feature.AddFieldAttr(EKFieldAttr("N", EKFieldAttr::FT_INT32));
                feature.SetINT32(0, t * 1000 + i);
                feature.SetGeometryCopy(&marker);
                made[t].push_back(new EKFeature(feature));
                made[t].push_back(feature.Clone());
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    EKFeatureList list;
    for (const std::vector<EKFeature*>& features : made)
        for (EKFeature* feature : features)
            list.Add(feature);
    ASSERT_EQ(list.GetCount(), threads * perThread * 2);

    // For one set, 1000 t adds 50 * 1000 * 28 = 1400000 and i adds 8 * 1225 = 9800. The copy and
    // the clone double that to 2819600.
    int64_t sum = 0;
    for (EKFeatureList::POSITION pos = list.GetHeadPosition(); !list.IsEOF(pos);)
    {
        const EKFeature* feature = list.GetNext(pos);
        const auto* marker = static_cast<const EKGeoMarker*>(feature->GetGeometry());
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetText(), EKString::From(feature->GetINT32(0)));
        const auto* style = static_cast<const EKMarkerStyle3D*>(marker->GetStyle());
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->GetTextStyle(), nullptr);
        sum += feature->GetINT32(0);
    }
    // Every value 1000 t + i appears twice.
    EXPECT_EQ(sum, 2 * (perThread * 1000LL * (threads - 1) * threads / 2 + threads * (perThread - 1) * perThread / 2));
}

TEST(FeatureThreads, SharedFeatureIsFreedOnceWhateverTheOrder)
{
    int deaths = 0;
    auto* feature = new FeatureTesting::CountedFeature(&deaths);
    feature->Sink();
    const int threads = 8;
    const int rounds = 1000;
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    // Taken before a worker starts: 1 from Sink and 8 here make 9, so the count cannot reach zero
    // while a loop still runs.
    for (int t = 0; t < threads; ++t)
        feature->AddRef();
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&] {
            ++ready;
            // Holds the workers back until the eighth has arrived, so that their loops overlap.
            while (ready.load() < threads)
                std::this_thread::yield();
            for (int i = 0; i < rounds; ++i)
            {
                feature->Sink();
                feature->DecRef();
            }
            feature->DecRef();
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(feature->GetRefCount(), 1);
    feature->DecRef();
    EXPECT_EQ(deaths, 1);
}
