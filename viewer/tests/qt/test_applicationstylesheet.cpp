// The application style sheet parses and every picture it names is in the resources.
#include "window/kvrapplicationstylesheet.h"

#include "qtmessagerecorder.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace KVR;

TEST(ApplicationStyleSheet, ParsesAndNamesOnlyEmbeddedPictures)
{
    const QString sheet = KVRApplicationStyleSheet();
    QRegularExpressionMatchIterator urls = QRegularExpression(R"(url\(([^)]*)\))").globalMatch(sheet);
    QStringList pictures;
    while (urls.hasNext())
        pictures << urls.next().captured(1);
    ASSERT_FALSE(pictures.isEmpty());
    for (const QString& picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        EXPECT_FALSE(QImage(picture).isNull());
    }

    // Qt parses a sheet when a widget is polished under it; a broken one only logs a warning.
    TestSupport::QtMessageRecorder messages;
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(sheet);
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree, QStringList{"item"});
    item->setCheckState(0, Qt::Checked);
    tree.ensurePolished();
    tree.verticalScrollBar()->ensurePolished();
    tree.grab();
    EXPECT_EQ(tree.verticalScrollBar()->sizeHint().width(), 8);
    qApp->setStyleSheet(previous);
    EXPECT_EQ(messages.Count(), 0) << messages.Text().toStdString();
}
