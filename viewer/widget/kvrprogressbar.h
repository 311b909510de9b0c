#pragma once

#include <QProgressBar>

namespace KVR {

// Progress bar in the kit style with percent, count and finished texts.
class KVRProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit KVRProgressBar(QWidget* parent = nullptr);

    // Shows "label:12.50%" (or "12.50%" without a label) and the value truncated.
    void SetPercentValue(const QString& strLabel, double dValue);
    // Reads the percent back from the format text; 0 when there is none.
    double GetPercentValue() const;
    void SetCountRange(const QString& strLabel, int nMaximum);
    void SetFinished(const QString& strText);

private:
    void ShowIfHidden();
};

} // namespace KVR
