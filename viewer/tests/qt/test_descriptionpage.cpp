/*
 * Sends features to a description page and checks its text edit: stored text appears literally,
 * markup and line break included, a null feature changes nothing, and a feature without a
 * description empties it.
 */
#include "widget/kvrfeaturedescriptionwidget.h"

#include "ekfeature.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using KVR::KVRFeatureDescriptionWidget;

namespace {

TEST(DescriptionPage, ShowsTheStoredDescriptionOfEachFeatureSent)
{
    KVRFeatureDescriptionWidget page(nullptr, nullptr);
    EXPECT_TRUE(page.testAttribute(Qt::WA_DeleteOnClose));
    EKC::EKFeature described;
    described.SetDescription("城墙<b>北段</b>\n第二行");
    EKC::EKFeature empty;

    page.SlotGetFeature(&described);
    EXPECT_EQ(page.GetTextEdit()->toPlainText(), QString("城墙<b>北段</b>\n第二行"));

    // Sending the same feature again must still overwrite what was typed in between.
    page.GetTextEdit()->setPlainText("typed by the user");
    page.SlotGetFeature(&described);
    EXPECT_EQ(page.GetTextEdit()->toPlainText(), QString("城墙<b>北段</b>\n第二行"));

    page.SlotGetFeature(nullptr);
    EXPECT_EQ(page.GetTextEdit()->toPlainText(), QString("城墙<b>北段</b>\n第二行"));

    page.SlotGetFeature(&empty);
    EXPECT_TRUE(page.GetTextEdit()->toPlainText().isEmpty());
}

} // namespace
