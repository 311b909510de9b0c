// Points the AMap and Tianditu clients at a loopback server, with the key kKey for both.
#pragma once

#include "plugin/kvramapserviceplugintool.h"
#include "tool/kvronlinesettings.h"

#include "loopbackhttpserver.h"
#include "tempappdata.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

class WebServiceFixture : public testing::Test
{
protected:
    static constexpr const char* kKey = "d41d8cd98f00b204e9800998ecf8427e";

    void SetUp() override
    {
        const QString base = m_server.BaseUrl() + "/";
        KVR::KVROnlineSettings::SetValueForTest("AMap/BaseUrl", base);
        KVR::KVROnlineSettings::SetValueForTest("AMap/Key", kKey);
        KVR::KVROnlineSettings::SetValueForTest("Tianditu/BaseUrl", base);
        KVR::KVROnlineSettings::SetValueForTest("Tianditu/Key", kKey);
    }
    void TearDown() override { KVR::KVROnlineSettings::Reload(); }

    static TestSupport::HttpResponse Json(const QByteArray& body)
    {
        TestSupport::HttpResponse response;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        response.body = body;
        return response;
    }

    // The decoded value of a query or form item.
    static QString Item(const QByteArray& query, const QString& name)
    {
        return QUrlQuery(QString::fromLatin1(query)).queryItemValue(name, QUrl::FullyDecoded);
    }
    static QByteArray QueryOf(const QByteArray& target)
    {
        const int mark = target.indexOf('?');
        return mark < 0 ? QByteArray() : target.mid(mark + 1);
    }

    TestSupport::TempAppData m_appData;
    TestSupport::LoopbackHttpServer m_server;
};

// The same for the AMap batch client, without its pause before every batch post.
class AMapBatchFixture : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        KVR::KVRAMapServicePluginTool::SetBatchPauseMsForTest(0);
    }
    void TearDown() override
    {
        KVR::KVRAMapServicePluginTool::SetBatchPauseMsForTest(100);
        WebServiceFixture::TearDown();
    }
};
