#include "dialog/kvrflytopointtabs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>

namespace KVR {

namespace {

// The unescaped dot matches any character, as the field has always accepted.
const char* const kDecimalPattern = "^-?[0-9]+(.[0-9]+)?$";
const char* const kWholePattern = "^-?[0-9]+([0-9]+)?$";

QValidator* NewValidator(const char* pattern, QObject* parent)
{
    return new QRegExpValidator(QRegExp(QString::fromLatin1(pattern)), parent);
}

QLineEdit* NewEdit(QWidget* parent, const char* pattern)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(NewValidator(pattern, edit));
    return edit;
}

QLabel* NewLabel(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

QValidator* NewDecimalCoordinateValidator(QObject* parent)
{
    return NewValidator(kDecimalPattern, parent);
}

XiaoShuTab::XiaoShuTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonEdit(NewEdit(this, kDecimalPattern))
    , m_pLatEdit(NewEdit(this, kDecimalPattern))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel("输入要到达的坐标，例如 116.6°,39.9°", this), 0, 0, 1, 3);
    grid->addWidget(NewLabel("经度：", this), 1, 0);
    grid->addWidget(m_pLonEdit, 1, 1);
    grid->addWidget(NewLabel("（-180~180）度", this), 1, 2);
    grid->addWidget(NewLabel("纬度：", this), 2, 0);
    grid->addWidget(m_pLatEdit, 2, 1);
    grid->addWidget(NewLabel("（-90~90）度", this), 2, 2);
}

DuFenTab::DuFenTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLonMinuteEdit(NewEdit(this, kDecimalPattern))
    , m_pLatDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLatMinuteEdit(NewEdit(this, kDecimalPattern))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel("输入要到达的坐标，例如 95°10.1702′, 49°12.4015′", this), 0, 0, 1, 5);
    const struct
    {
        const char* caption;
        QLineEdit* degrees;
        QLineEdit* minutes;
    } rows[] = {{"经度：", m_pLonDegreeEdit, m_pLonMinuteEdit}, {"纬度：", m_pLatDegreeEdit, m_pLatMinuteEdit}};
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(NewLabel(r.caption, this), row, 0);
        grid->addWidget(r.degrees, row, 1);
        grid->addWidget(NewLabel("度", this), row, 2);
        grid->addWidget(r.minutes, row, 3);
        grid->addWidget(NewLabel("分", this), row, 4);
        ++row;
    }
}

DuFenMiaoTab::DuFenMiaoTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLonMinuteEdit(NewEdit(this, kWholePattern))
    , m_pLonSecondEdit(NewEdit(this, kDecimalPattern))
    , m_pLatDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLatMinuteEdit(NewEdit(this, kWholePattern))
    , m_pLatSecondEdit(NewEdit(this, kDecimalPattern))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel("输入要到达的坐标，例如 11°18′54.37″, 39°13′46.57″", this), 0, 0, 1, 7);
    const struct
    {
        const char* caption;
        QLineEdit* degrees;
        QLineEdit* minutes;
        QLineEdit* seconds;
    } rows[] = {{"经度：", m_pLonDegreeEdit, m_pLonMinuteEdit, m_pLonSecondEdit},
                {"纬度：", m_pLatDegreeEdit, m_pLatMinuteEdit, m_pLatSecondEdit}};
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(NewLabel(r.caption, this), row, 0);
        grid->addWidget(r.degrees, row, 1);
        grid->addWidget(NewLabel("度", this), row, 2);
        grid->addWidget(r.minutes, row, 3);
        grid->addWidget(NewLabel("分", this), row, 4);
        grid->addWidget(r.seconds, row, 5);
        grid->addWidget(NewLabel("秒", this), row, 6);
        ++row;
    }
}

} // namespace KVR
