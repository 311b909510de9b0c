/*
 * Checks the row of clickable labels that shows a folder path or a search result. A test passes a
 * list of guid and name pairs to SetNavigateList, then reads the labels back and clicks them with
 * simulated mouse events. In normal mode each entry gets a label; in search mode the last entry
 * alone is shown. Setting a list again replaces the labels of the previous one.
 */
#include "widget/kvrnavigatebarwidget.h"
#include "widget/kvrnavigateclickedlabel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

QStringList Texts(const KVRNavigateBarWidget& bar)
{
    QStringList texts;
    for (KVRNavigateClickedLabel* label : bar.GetLabels())
        texts << label->text();
    return texts;
}

// The label that was clicked reports through the bar.
QString Click(KVRNavigateBarWidget& bar, int index)
{
    // The spy is new for each call, so earlier clicks are not counted. An empty result means that
    // no signal came, or that it carried an empty string.
    QSignalSpy clicked(&bar, &KVRNavigateBarWidget::SignalLabelClicked);
    QTest::mouseClick(bar.GetLabels().at(index), Qt::LeftButton);
    return clicked.isEmpty() ? QString() : clicked[0][0].toString();
}

} // namespace

TEST(NavigateBar, NormalAndSearchMode)
{
    KVRNavigateBarWidget bar;
    bar.show();
    // Labels after the first get a "/ " prefix in their text. A click reports the node's guid, not
    // that text.
    bar.SetNavigateList({{"root", QStringLiteral("云端图层")}, {"ga", "A"}, {"gb", "B"}}, false);
    EXPECT_EQ(Texts(bar), QStringList({QStringLiteral("云端图层"), "/ A", "/ B"}));
    EXPECT_EQ(bar.GetLabels()[1]->GetNodeGuid(), "ga");
    EXPECT_EQ(bar.GetLabels()[1]->objectName(), "NavigateBarClickLabel");
    EXPECT_EQ(Click(bar, 1), "ga");
    EXPECT_EQ(Click(bar, 0), "root");

    const QString search = QStringLiteral("“x”的搜索结果");
    // Of five entries just the last gets a label. Here the click reports the label's text instead
    // of its guid "gb", although the label still holds the guid.
    bar.SetNavigateList({{"r", "R"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"gb", search}}, true);
    EXPECT_EQ(Texts(bar), QStringList({search}));
    EXPECT_EQ(bar.GetLabels()[0]->GetNodeGuid(), "gb");
    EXPECT_EQ(Click(bar, 0), search);
}

TEST(NavigateBar, EachCallReplacesTheLabels)
{
    // Covers a shorter list, a start from an empty bar, and emptying the bar from either mode.
    const struct
    {
        QList<KVRNavigateBarInfo> first;
        bool firstSearch;
        QList<KVRNavigateBarInfo> second;
        bool secondSearch;
        QStringList texts;
    } cases[] = {
        {{{"a", "A"}, {"b", "B"}}, false, {{"c", "C"}}, false, {"C"}},
        {{}, false, {{"c", "C"}, {"d", "D"}}, false, {"C", "/ D"}},
        {{{"a", "A"}}, true, {}, false, {}},
        {{{"a", "A"}, {"b", "B"}}, false, {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.join("|").toStdString());
        KVRNavigateBarWidget bar;
        bar.resize(565, 40);
        bar.show();
        bar.SetNavigateList(c.first, c.firstSearch);
        // These pointers are used after the second call, so the bar has to hide replaced labels at
        // once and must not destroy them before that call returns.
        const QList<KVRNavigateClickedLabel*> old = bar.GetLabels();
        bar.SetNavigateList(c.second, c.secondSearch);
        EXPECT_EQ(Texts(bar), c.texts);
        for (KVRNavigateClickedLabel* label : old)
            EXPECT_FALSE(label->isVisible());
        // Left-aligned: the labels come first, the stretch takes the rest.
        if (!bar.GetLabels().isEmpty()) {
            // Lets the event loop run so that the layout gives the new labels their geometry
            // before it is read.
            QTest::qWait(0);
            EXPECT_LT(bar.GetLabels().first()->geometry().left(), 20);
        }
    }
}
