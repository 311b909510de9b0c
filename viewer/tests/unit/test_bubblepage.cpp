/*
 * Checks how balloon HTML is prepared for display. RewriteReferences edits the string in place,
 * turning relative media sources into file addresses based on the folder of the data file.
 * ParseHtml is checked for the same job when the data file is a KMZ, whose references point into
 * the folder given by GetKmzTempDir. PageText then adds the scripts that report loaded elements,
 * and its output is compared character by character.
 */
#include "tool/kvrfiletool.h"
#include "widget/kvrbubblepage.h"
#include "widget/kvrbubblewebview.h"

#include "tempappdata.h"

#include <gtest/gtest.h>

using namespace KVR;

TEST(BubblePage, RewritesOnlyMediaSources)
{
    struct Case
    {
        const char* name;
        QString html;
        QString base;
        QString expected;
    };
    const QString kml = "/d/x.kml";
    const Case cases[] = {
        {"picture", R"(<img src="a.jpg">)", kml, R"(<img src="file:///d/a.jpg">)"},
        {"video source after text", "<video>\n  <source src=\"v.mp4\"></video>", kml,
         "<video>\n  <source src=\"file:///d/v.mp4\"></video>"},
        {"source after a comment", "<audio><!-- s --><source src='s.mp3'></audio>", kml,
         "<audio><!-- s --><source src='file:///d/s.mp3'></audio>"},
        {"own src wins over source", R"(<video src="a.mp4"><source src="b.mp4"></video>)", kml,
         R"(<video src="file:///d/a.mp4"><source src="b.mp4"></video>)"},
        {"first child element not a source", R"(<video><p>x</p><source src="v.mp4"></video>)", kml,
         R"(<video><p>x</p><source src="v.mp4"></video>)"},
        {"picture used twice", R"(<img src="a.jpg"><p>b</p><img src="a.jpg">)", kml,
         R"(<img src="file:///d/a.jpg"><p>b</p><img src="file:///d/a.jpg">)"},
        {"other text and links stay", R"(<p>data.jpg b/a.jpg <a href="a.jpg">a.jpg</a></p><img src="a.jpg">)", kml,
         R"(<p>data.jpg b/a.jpg <a href="a.jpg">a.jpg</a></p><img src="file:///d/a.jpg">)"},
        {"upper-case attribute, unquoted value", "<img alt=\"src\" SRC=a.jpg>", kml,
         "<img alt=\"src\" SRC=file:///d/a.jpg>"},
        {"upper-case tag stays", R"(<IMG src="a.jpg">)", kml, R"(<IMG src="a.jpg">)"},
        {"web address", R"(<img src="https://h/a.jpg">)", kml, R"(<img src="https://h/a.jpg">)"},
        {"file address", R"(<img src="file:///x/a.jpg">)", kml, R"(<img src="file:///x/a.jpg">)"},
        {"data address", R"(<img src="data:image/png;base64,AA==">)", kml, R"(<img src="data:image/png;base64,AA==">)"},
        {"other scheme", R"(<img src="ftp://h/a.jpg">)", kml, R"(<img src="ftp://h/a.jpg">)"},
        {"absolute path", R"(<img src="/abs/b.png">)", kml, R"(<img src="file:///abs/b.png">)"},
        {"sub-folder", R"(<img src="pics/b.png">)", "/data/set/x.shp", R"(<img src="file:///data/set/pics/b.png">)"},
        {"name needing escapes", R"(<img src="my%20pic.jpg">)", "/d/it's/x.kml",
         R"(<img src="file:///d/it%27s/my%20pic.jpg">)"},
        {"Chinese name", QStringLiteral(R"(<img src="图.jpg">)"), kml, R"(<img src="file:///d/%E5%9B%BE.jpg">)"},
        {"kmz without its folder", R"(<img src="a.jpg">)", "/d/x.KMZ", R"(<img src="a.jpg">)"},
        {"unterminated tag", R"(<img src="a.jpg)", kml, R"(<img src="a.jpg)"},
        {"empty src", R"(<img src="">)", kml, R"(<img src="">)"},
        {"no src, no child", "<img alt=a>", kml, "<img alt=a>"},
        {"no base file", R"(<img src="a.jpg">)", "", R"(<img src="a.jpg">)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rewrite works in place, so each case needs its own copy.
        QString html = c.html;
        // The result is true even where nothing is replaced, so it does not tell whether the text
        // changed.
        EXPECT_TRUE(KVRBubblePage::RewriteReferences(html, c.base, QString()));
        EXPECT_EQ(html.toStdString(), c.expected.toStdString());
    }
}

TEST(BubblePage, KmzReferencesResolveInUnpackedFolder)
{
    TestSupport::TempAppData appData;
    const QString kmzDir = KVRFileTool::GetKmzTempDir("/d/x.KMZ");
    ASSERT_FALSE(kmzDir.isEmpty());
    QString html = R"(<img src="a.jpg"><img src="/abs/b.png">)";
    KVRBubbleWebView::ParseHtml(html, "/d/x.KMZ");
    // kmzDir supplies the third slash of the address. An absolute path ignores the folder and
    // resolves from the root.
    EXPECT_EQ(html, R"(<img src="file://)" + kmzDir + R"(/a.jpg"><img src="file:///abs/b.png">)");

    QString kml = R"(<img src="a.jpg">)";
    KVRBubbleWebView::ParseHtml(kml, "/d/x.kml");
    EXPECT_EQ(kml, R"(<img src="file:///d/a.jpg">)");
}

TEST(BubblePage, PageTextAppendsScriptsInOrder)
{
    // The three-argument arg() call fills each %1, %2 and %3 in one pass. Video and audio elements
    // fire no load event, so their blocks use onloadedmetadata.
    const QString block = "<script type=\"text/javascript\">\n"
                          "var a%1Array=document.getElementsByTagName(\"%2\");\n"
                          "for(var i=0;i<a%1Array.length;i++){\n"
                          "a%1Array[i].%3 = function(){\n"
                          "fnLoaded(this);\n"
                          "}\n"
                          "}\n"
                          "</script>\n";
    // The scripts must follow the body, because each loop runs once and finds just the elements
    // parsed before it. Blank lines count too: one separates neighbouring blocks, but none follows
    // the last.
    const QString expected = "<p>x</p>\n\n"
                             "<script type=\"text/javascript\" src=\"./qwebchannel.js\"></script>\n"
                             "<script type=\"text/javascript\" src=\"./imageload.js\"></script>\n\n"
                             + block.arg("Img", "img", "onload") + "\n"
                             + block.arg("Video", "video", "onloadedmetadata") + "\n"
                             + block.arg("Audio", "audio", "onloadedmetadata") + "\n"
                             + block.arg("Iframe", "iframe", "onload");
    EXPECT_EQ(KVRBubblePage::PageText("<p>x</p>").toStdString(), expected.toStdString());
}
