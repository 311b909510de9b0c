/*
 * Builds the whole about box in its constructor: logo, title, two version lines and the notices
 * are stacked in one content layout, which the base dialog places under its title bar. The notice
 * texts come from an INI resource. The version line joins the string from GetAppFileVersion() with
 * the compile date through VersionText(). Nothing is updated after construction, so the dialog
 * keeps no state of its own.
 */
#include "dialog/kvraboutdialog.h"

#include "dialog/kvrdialogplacement.h"
#include "tool/kvrstartupinfotool.h"
#include "window/kvrglobals.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>

namespace KVR {

namespace {

QLabel* CentredLabel(const QString& text, QWidget* parent)
{
    QLabel* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A heading and the body text under it, read from the deployment's about texts.
void AddNotice(QVBoxLayout* layout, const QString& heading, const QString& key, const QSettings& texts,
    QWidget* parent)
{
    layout->addWidget(new QLabel(heading, parent));
    // A missing key gives an empty label rather than an error. A text with commas has to be quoted
    // in the INI file, because QSettings reads unquoted commas as list separators and toString()
    // on such a list gives an empty string.
    layout->addWidget(new QLabel(texts.value(QStringLiteral("About/") + key).toString(), parent));
}

} // namespace

KVRAboutDialog::KVRAboutDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    SetTitle(QStringLiteral("      关于OrvantaViewer"));
    setFixedSize(560, 500);
    KVRDialogPlacement::PlaceCentred(this, 560, 500);

    QLabel* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/Images/kvr_icon/other/logo.png")));
    QHBoxLayout* logoRow = new QHBoxLayout();
    logoRow->addStretch();
    logoRow->addWidget(logo);
    logoRow->addStretch();

    QLabel* title = CentredLabel(QStringLiteral("zozo4"), this);
    title->setStyleSheet(QStringLiteral("font-size:14px;"));
    title->setFixedHeight(20);
    // __DATE__ is fixed when this source file is compiled, so rebuilding only other files leaves
    // the shown date as it was.
    const QString version = VersionText(GetAppFileVersion(QStringLiteral("OrvantaViewer.exe")),
        QString::fromLatin1(__DATE__));
    QVBoxLayout* versions = new QVBoxLayout();
    versions->setSpacing(5);
    versions->addWidget(title);
    versions->addWidget(CentredLabel(QStringLiteral("版本  ") + version, this));
    versions->addWidget(CentredLabel(QStringLiteral("引擎版本 ") + g_strEngineVersion, this));

    QSettings texts(QStringLiteral(":/texts/about.ini"), QSettings::IniFormat);
    // Has to come before the first value is read, or non-ASCII texts would not be decoded as
    // UTF-8.
    texts.setIniCodec("UTF-8");

    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(5, 5, 5, 5);
    content->setSpacing(0);
    content->addLayout(logoRow);
    content->addLayout(versions);
    content->addStretch();
    AddNotice(content, QStringLiteral("    版权声明"), QStringLiteral("Copyright"), texts, this);
    content->addSpacing(30);
    AddNotice(content, QStringLiteral("    免责申明"), QStringLiteral("Disclaimer"), texts, this);
    content->addSpacing(30);
    AddNotice(content, QStringLiteral("    业务联系"), QStringLiteral("Contact"), texts, this);
    content->addSpacing(30);
    AddNotice(content, QStringLiteral("    警告声明"), QStringLiteral("Warning"), texts, this);
    content->addSpacing(30);
    AddContentLayout(content);
}

QString KVRAboutDialog::VersionText(const QString& strFileVersion, const QString& strBuildStamp)
{
    QString stamp = strBuildStamp;
    // The compiler pads a one-digit day with a blank, which the single "d" of the format would not
    // match: "Mar  9 2019" becomes "Mar 9 2019" and then "20190309". The English locale is fixed
    // because the month names in the stamp are English on any system. A stamp that does not parse
    // gives an empty date text.
    stamp.replace(QStringLiteral("  "), QStringLiteral(" "));
    const QDate date = QLocale(QLocale::English).toDate(stamp, QStringLiteral("MMM d yyyy"));
    const QString dateText = date.toString(QStringLiteral("yyyyMMdd"));
    const int nDot = strFileVersion.lastIndexOf(QLatin1Char('.'));
    return nDot < 0 ? dateText : strFileVersion.left(nDot + 1) + dateText;
}

} // namespace KVR
