/*
 * Puts a label and a number into the bar's format text and keeps the bar's own value beside it.
 * The text also serves as storage: the percent is parsed back from it with its decimals, which the
 * integer value loses.
 */
#include "widget/kvrprogressbar.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRProgressBar::KVRProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::ProgressBar));
}

void KVRProgressBar::ShowIfHidden()
{
    if (isHidden())
        show();
}

void KVRProgressBar::SetPercentValue(const QString& strLabel, double dValue)
{
    ShowIfHidden();
    const QString strPercent = QString::number(dValue, 'f', 2) + QLatin1Char('%');
    setFormat(strLabel.isEmpty() ? strPercent : strLabel + QLatin1Char(':') + strPercent);
    // The bar takes whole numbers, so 99.99 fills to 99 while the text still reads 99.99%.
    setValue(static_cast<int>(dValue));
}

double KVRProgressBar::GetPercentValue() const
{
    const QString strText = format();
    if (strText.isEmpty())
        return 0.0;
    const int nColon = strText.indexOf(QLatin1Char(':'));
    // For "label:12.50%" the length is 12 and the colon is at 5, so mid(6, 5) yields "12.50".
    const QString strNumber = nColon >= 0 ? strText.mid(nColon + 1, strText.length() - nColon - 2)
                                          : strText.left(strText.length() - 1);
    return strNumber.toDouble();
}

void KVRProgressBar::SetCountRange(const QString& strLabel, int nMaximum)
{
    ShowIfHidden();
    resetFormat();
    setRange(0, nMaximum);
    setFormat(strLabel.isEmpty() ? QStringLiteral("%v/%m") : strLabel + QStringLiteral("：%v/%m"));
    setValue(0);
}

void KVRProgressBar::SetFinished(const QString& strText)
{
    ShowIfHidden();
    resetFormat();
    // The range comes before the value, because QProgressBar ignores a value outside its range.
    setRange(0, 100);
    setFormat(strText);
    setValue(100);
}

} // namespace KVR
