// A test on local time pinned to UTC (no daylight-saving shift can move a time key), with a
// temporary folder for GPX tracks written by the test.
#pragma once

#include "testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

// Local time is UTC here, so no daylight-saving shift can move a key.
class UtcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (m_hadTz)
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    QString Gpx(const QString& name, const QByteArray& trackSegments)
    {
        const QString path = m_dir.path() + "/" + name;
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                                "<wpt lat=\"1\" lon=\"2\"><time>2020-01-01T00:00:00Z</time></wpt>\n"
                                "<trk><name>t</name>" +
                                trackSegments + "</trk></gpx>\n";
        EXPECT_TRUE(TestSupport::WriteFile(path, text));
        return path;
    }

    QTemporaryDir m_dir;
    bool m_hadTz = false;
    std::string m_oldTz;
};

inline QByteArray Point(const char* lat, const char* lon, const char* ele, const char* time)
{
    return QByteArray("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\"><ele>" + ele + "</ele><time>" + time +
           "</time></trkpt>";
}
