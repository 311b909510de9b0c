// Picture-link descriptions of features: recognising them and reading the picture names.
#include "tool/kvrballoonpictures.h"

#include <gtest/gtest.h>

using namespace KVR;

TEST(BalloonPictures, PicturePathsRunFromPastTheQueryKeyToTheLastSemicolon)
{
    struct Case
    {
        const char* description;
        const char* paths;
    };
    // In the first case the names start after "?URL=" and stop before the last semicolon, so the
    // one between them stays, and backslashes become slashes. Without a query or a semicolon after
    // it, the result is empty. "?UR" checks a text that ends within the key.
    const Case cases[] = {
        {"<img src=\"x?URL=a\\b.jpg;c.jpg;\">", "a/b.jpg;c.jpg"},
        {"?URL=.\\p\\1.png;", "./p/1.png"},
        // Only the first "?" counts; later ones belong to the names.
        {"?URL=a?b.png;", "a?b.png"},
        {"?URL=;", ""},
        {"no query at all;", ""},
        {"?URL=a.png", ""},
        {"a;b?URL=c.png", ""},
        {"?UR", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(QString::fromUtf8(c.paths), BalloonPicturePaths(QString::fromUtf8(c.description)));
    }
}

TEST(BalloonPictures, TheMarkerIsFoundInAnyCaseAnywhereInTheDescription)
{
    const QString marker = QString::fromLatin1(kBalloonPictureMarker);
    EXPECT_TRUE(IsBalloonPictureLink(marker + "?URL=a.jpg;"));
    EXPECT_TRUE(IsBalloonPictureLink("text " + marker.toLower()));
    // One character short of the marker is no match, and neither is a query without it.
    EXPECT_FALSE(IsBalloonPictureLink(marker.left(marker.size() - 1)));
    EXPECT_FALSE(IsBalloonPictureLink("<p>?URL=a.jpg;</p>"));
}
